"""kelp.lz77: the documented streams, the decoder's limits seen from Python,
streams byte for byte as the kelp tool writes them, and threads."""
import array
import random
import subprocess
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import kelp
from kelp import lz77
from conftest import TokenWriter, seeded_inputs

# input, compressed stream (None: not shorter than the input)
DOCUMENTED = [
    (b"", None),
    (b"A", None),
    (b"aa", None),
    (b"aaaa", "30 98 60"),
    (b"a" * 10, "30 98 66 90"),
    (b"a" * 20, "30 98 66 9D 8D 00"),
    (b"abcabcabcabc", "30 98 8C 78 72 00"),
    (b"aaaabaaab", "30 98 61 8B 01 88"),
    (b"abXabYab", "30 98 8B 10 59 98"),
    (b"The quick brown fox", None),
]


@pytest.mark.parametrize("data,stream", DOCUMENTED)
def test_documented_streams(data, stream):
    expected = None if stream is None else bytes.fromhex(stream)
    assert lz77.compress(data) == expected
    assert lz77.Codec().compress(data) == expected
    if expected is not None:
        assert lz77.decompress(expected, len(data)) == data


def test_doubling_matches_and_the_full_window():
    stream = lz77.compress(b"ab" * 1024)
    assert len(stream) == 23 and stream.startswith(bytes.fromhex("30 98 A6 9D 8F 70"))
    assert len(lz77.compress(b"ab" * 32768)) == 48
    assert lz77.decompress(bytes.fromhex("30 FF FF BF FF 00"), 65536) == b"a" * 65536


@pytest.mark.parametrize("stream,length,data", [
    ("30 98 8C 78 72 3F", 12, b"abcabcabcabc"),  # the last byte's low bits are not read
    ("30 F8 80", 11, b"a" * 11),                 # a match overlapping its own output
    ("30 98 BA 00", 9, b"ababababa"),
    ("", 0, b""),
])
def test_decompress_worked_examples(stream, length, data):
    assert lz77.decompress(bytes.fromhex(stream), length) == data


@pytest.mark.parametrize("stream,length,data,after", [
    ("30 98 80", 1, b"a", 1),                    # the second token is never read
    ("FF", 0, b"", 1),
    ("30 98 8C 78 72 00 00 00", 12, b"abcabcabcabc", 2),
    ("30 98 8C 78 72 00", 6, b"abcabc", 1),      # a length too short
])
def test_bytes_after_the_tokens(stream, length, data, after):
    with pytest.raises(kelp.CorruptStream, match=f"holds {after} bytes? after the tokens"):
        lz77.decompress(bytes.fromhex(stream), length)
    assert lz77.decompress(bytes.fromhex(stream), length, allow_trailing=True) == data


@pytest.mark.parametrize("length", [-1, 65537, 2**31, 2**70, -2**70])
def test_length_outside_the_window(length):
    with pytest.raises(ValueError, match="length must be 0..65536") as e:
        lz77.decompress(b"\x30\x98\x80", length)
    assert not isinstance(e.value, kelp.CorruptStream)


def test_bad_argument_types():
    with pytest.raises(TypeError):
        lz77.decompress(b"\x30", 1.0)
    with pytest.raises(TypeError):
        lz77.compress("text")
    with pytest.raises(ValueError, match="at most 65536"):
        lz77.compress(bytes(65537))


def _abc_corrupt_offset():
    # The first match of "abcabcabcabc" at position 3 = W: bytes not yet produced.
    s = bytearray.fromhex("30 98 8C 78 72 00")
    s[3] |= 0x01
    s[4] |= 0x80
    return bytes(s)


@pytest.mark.parametrize("stream,length,produced", [
    (TokenWriter().match(0, 2, width=0).stream(), 4, 0),               # no byte before it
    (_abc_corrupt_offset(), 12, 3),                                    # source not yet produced
    (bytes.fromhex("30 98 8C 78 72 00"), 11, 6),                       # runs past the length
    (TokenWriter().literal(0x61).raw(1, *[1] * 16, 0).stream(), 65536, 1),  # 16 one-bits
])
def test_match_breaking_a_limit_raises(stream, length, produced):
    with pytest.raises(kelp.CorruptStream, match=f"after {produced} of {length} bytes"):
        lz77.decompress(stream, length)
    with pytest.raises(ValueError):  # CorruptStream is a ValueError
        lz77.Codec().decompress(stream, length)


@pytest.mark.parametrize("cut", [1, 3, 5])
def test_stream_cut_short_raises(cut):
    stream = bytes.fromhex("30 98 8C 78 72 00")
    with pytest.raises(kelp.CorruptStream, match=f"ends after {cut} bytes?,"):
        lz77.decompress(stream[:cut], 12)


def test_stream_longer_than_needed_and_exact_agree():
    # An exact stream is padded inside the binding; one followed by other
    # bytes is read in place. Both must give the data.
    rng = random.Random(77)
    for data in seeded_inputs(5, [300, 4096, 20000, 65536]):
        stream = lz77.compress(data)
        if stream is None:
            continue
        tail = bytes(rng.getrandbits(8) for _ in range(80000))
        assert lz77.decompress(stream, len(data)) == data
        assert lz77.decompress(stream + tail, len(data), allow_trailing=True) == data


def test_cut_streams_read_only_zeros_past_their_end():
    # A codec that padded a long stream before must pad the next one with
    # zeros again, not with the old stream's bytes.
    _, text, runs = seeded_inputs(9, [60000])
    cases = [(lz77.compress(text), len(text)), (lz77.compress(runs), len(runs))]
    codec = lz77.Codec()
    for cut in (1000, 5000):
        for (before, before_len), (stream, length) in (cases, cases[::-1]):
            codec.decompress(before, before_len)
            with pytest.raises(kelp.CorruptStream) as fresh:
                lz77.Codec().decompress(stream[:cut], length)
            with pytest.raises(kelp.CorruptStream) as reused:
                codec.decompress(stream[:cut], length)
            assert str(reused.value) == str(fresh.value)


def test_empty_data_after_a_long_stream():
    # A length of 0 reads nothing: what an earlier call read must not count.
    codec = lz77.Codec()
    assert codec.decompress(bytes.fromhex("30 FF FF BF FF 00"), 65536) == b"a" * 65536
    assert codec.decompress(b"", 0) == b""
    with pytest.raises(kelp.CorruptStream, match="holds 1 byte after the tokens of 0 bytes"):
        codec.decompress(b"\0", 0)


def test_any_buffer():
    data = b"abcabcabcabc"
    stream = bytes.fromhex("30 98 8C 78 72 00")
    for view in (bytearray(data), memoryview(data), array.array("B", data),
                 memoryview(b"xx" + data + b"yy")[2:-2]):
        assert lz77.compress(view) == stream
    for view in (bytearray(stream), memoryview(stream), memoryview(b"z" + stream)[1:]):
        assert lz77.decompress(view, 12) == data
    with pytest.raises(BufferError):
        lz77.compress(memoryview(data)[::2])


def test_round_trips_through_one_codec():
    codec = lz77.Codec()
    for data in seeded_inputs(11, [2, 3, 17, 1000, 4095, 4096, 30000, 65535, 65536]):
        stream = codec.compress(data)
        assert stream == lz77.compress(data)
        if stream is None:
            continue
        assert len(stream) < len(data) and stream[0] < 0x80
        assert codec.decompress(stream, len(data)) == data


def test_streams_match_the_tool(kelp_tool):
    inputs = seeded_inputs(3, [40, 5000, 65536]) + [b"ab" * 1024, b"abXabYab", b"x"]
    for i, data in enumerate(inputs):
        run = subprocess.run([kelp_tool, "lz", "compress"], input=data, capture_output=True)
        ours = lz77.compress(data)
        if ours is None:
            assert run.returncode == 4, (i, run.stderr)
            continue
        assert run.returncode == 0, run.stderr
        assert run.stdout == ours, i
        # and the tool reads what we read, and refuses what we refuse
        for stream in (ours, ours[:-1], ours + b"\0"):
            for trailing in (False, True):
                back = subprocess.run([kelp_tool, "lz", "decompress", "--length", str(len(data))]
                                      + ["--allow-trailing"] * trailing,
                                      input=stream, capture_output=True)
                try:
                    outcome = (0, lz77.decompress(stream, len(data), allow_trailing=trailing))
                except kelp.CorruptStream:
                    outcome = (3, b"")
                assert (back.returncode, back.stdout) == outcome, back.stderr


def test_threads_compress_as_one_thread_does():
    inputs = seeded_inputs(21, [4096 * k for k in range(1, 17)])
    expected = [lz77.compress(d) for d in inputs]
    with ThreadPoolExecutor(max_workers=16) as pool:
        assert list(pool.map(lz77.compress, inputs * 4)) == expected * 4
        pairs = [(s, len(d)) for s, d in zip(expected, inputs) if s is not None]
        assert list(pool.map(lambda p: lz77.decompress(*p), pairs * 4)) == \
            [d for s, d in zip(expected, inputs) if s is not None] * 4


def test_one_codec_shared_by_threads():
    codec = lz77.Codec()
    inputs = seeded_inputs(22, [8192 * k for k in range(1, 9)])
    expected = [lz77.compress(d) for d in inputs]
    results = {}

    def work(i):
        for _ in range(3):
            results.setdefault(i, []).append(codec.compress(inputs[i]))

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(inputs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(results[i] == [expected[i]] * 3 for i in range(len(inputs)))
