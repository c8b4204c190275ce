"""A 64 KiB kelp.lz77.decompress from Python against the same C++ call.

Both run in this process, interleaved round by round, on the same stream;
the figure is the ratio of the medians (Python / C++). The binding adds the
argument checks, a new bytes object for the result and the GIL's release.

Usage: decompress_bench.py [--rounds N] (other arguments are ignored, so that
make bench can pass its Google Benchmark flags)
"""
import argparse
import pathlib
import random
import statistics
import threading
import time

import kelp
from kelp import lz77
from _kelp_bench import cxx_decompress_seconds

SIZE = 65536
TARGET = 1.2


def text_input():
    """64 KiB of Debian's license texts (seeded words where they are missing)."""
    data = bytearray()
    folder = pathlib.Path("/usr/share/common-licenses")
    for path in sorted(folder.glob("*")) if folder.is_dir() else []:
        if path.is_file():
            data += path.read_bytes()
    rng = random.Random(64)
    words = [b"the ", b"license ", b"software ", b"copy ", b"of ", b"and ", b"\n"]
    while len(data) < SIZE:
        data += rng.choice(words)
    return bytes(data[:SIZE])


def runs_input():
    rng = random.Random(65)
    data = bytearray()
    while len(data) < SIZE:
        data += bytes([rng.getrandbits(8)]) * rng.randrange(1, 64)
    return bytes(data[:SIZE])


def python_seconds(fn, stream, calls):
    start = time.perf_counter()
    for _ in range(calls):
        fn(stream, SIZE)
    return time.perf_counter() - start


def threads_seconds(stream, calls, threads):
    """Wall time of `threads` threads each making `calls` module calls."""
    barrier = threading.Barrier(threads + 1)

    def work():
        barrier.wait()
        for _ in range(calls):
            lz77.decompress(stream, SIZE)

    pool = [threading.Thread(target=work) for _ in range(threads)]
    for t in pool:
        t.start()
    barrier.wait()
    start = time.perf_counter()
    for t in pool:
        t.join()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    args, _ = parser.parse_known_args()
    codec = lz77.Codec()
    print(f"kelp {kelp.__version__}: 64 KiB decompress, Python / C++ (median of {args.rounds} rounds)")
    print(f"{'input':<8} {'stream':>7} {'C++ us':>8} {'lz77.decompress':>16} {'ratio':>6}"
          f" {'Codec.decompress':>17} {'ratio':>6}")
    worst = 0.0
    for name, data in (("text", text_input()), ("runs", runs_input())):
        stream = lz77.compress(data)
        assert stream is not None and lz77.decompress(stream, SIZE) == data
        # about 20 ms a measurement
        calls = max(10, int(0.02 / (cxx_decompress_seconds(stream, SIZE, 50) / 50)))
        cxx, module, obj = [], [], []
        for _ in range(args.rounds):
            cxx.append(cxx_decompress_seconds(stream, SIZE, calls) / calls)
            module.append(python_seconds(lz77.decompress, stream, calls) / calls)
            obj.append(python_seconds(codec.decompress, stream, calls) / calls)
        c, p, o = (statistics.median(v) for v in (cxx, module, obj))
        worst = max(worst, p / c, o / c)
        print(f"{name:<8} {len(stream):>7} {c * 1e6:>8.1f} {p * 1e6:>13.1f} us {p / c:>6.3f}"
              f" {o * 1e6:>14.1f} us {o / c:>6.3f}")
    print(f"worst ratio {worst:.3f} (target <= {TARGET})")
    # The calls run without the GIL: threads decode in parallel.
    threads = 4
    one = statistics.median(threads_seconds(stream, calls, 1) for _ in range(3))
    many = statistics.median(threads_seconds(stream, calls, threads) for _ in range(3))
    print(f"{threads} threads: {threads * one / many:.2f}x the calls per second of one thread")


if __name__ == "__main__":
    main()
