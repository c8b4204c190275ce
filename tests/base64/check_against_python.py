#!/usr/bin/env python3
"""Cross-checks `kelp base64` against Python's base64 module.

For a few hundred random inputs (fixed seed), the tool's encoding must be
the RFC 4648 text with CR LF after every 68 characters but never at the end,
and the tool must decode that text, Python's unbroken text and Python's
76-character MIME lines back to the input with no errors. Some inputs are
longer than the tool's read piece, so the stream crosses several calls.

Usage: check_against_python.py PATH_TO_KELP
"""
import base64
import random
import subprocess
import sys


def lined(data: bytes) -> bytes:
    plain = base64.b64encode(data)
    return b"\r\n".join(plain[i:i + 68] for i in range(0, len(plain), 68))


def run(kelp, args, data):
    return subprocess.run([kelp, "base64", *args], input=data, capture_output=True, check=False)


def main():
    kelp = sys.argv[1]
    rng = random.Random(4648)
    sizes = list(range(0, 160)) + [rng.randrange(160, 5000) for _ in range(140)]
    sizes += [65536 * 3 + 1, 200003]
    failures = 0
    for n in sizes:
        data = rng.randbytes(n)
        expected = lined(data)
        enc = run(kelp, ["encode"], data)
        if enc.returncode != 0 or enc.stdout != expected:
            print(f"encode of {n} bytes differs from Python's text (status {enc.returncode})")
            failures += 1
            continue
        for name, text in (("kelp", expected), ("plain", base64.b64encode(data)),
                           ("MIME", base64.encodebytes(data))):
            dec = run(kelp, ["decode"], text)
            if dec.returncode != 0 or dec.stdout != data or dec.stderr:
                print(f"decode of {name} text of {n} bytes failed (status {dec.returncode})")
                failures += 1
    print(f"{len(sizes)} inputs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
