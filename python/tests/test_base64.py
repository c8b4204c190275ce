"""kelp.base64: worked examples, Python's base64 module on clean text, and
streams in pieces giving the bytes and counts of one call."""
import array
import base64 as std_base64
import random

import pytest

from kelp import base64 as b64
from conftest import seeded_inputs

CRLF = b"\r\n"


@pytest.mark.parametrize("data,text", [
    (b"", b""),
    (b"Man", b"TWFu"),
    (b"M", b"TQ=="),
    (b"Ma", b"TWE="),
    (bytes([0xFF, 0xFE, 0xFD]), b"//79"),
    (bytes([0x80, 0x00, 0x7F]), b"gAB/"),
    (bytes(51), b"A" * 68),                                  # a full line, no line break
    (bytes(54), b"AAAA" * 17 + CRLF + b"AAAA"),
    (bytes(52), b"AAAA" * 17 + CRLF + b"AA=="),              # the break before the padded group
])
def test_encode_worked_examples(data, text):
    assert b64.encode(data) == text


@pytest.mark.parametrize("text,data,errors", [
    (b"TWFu", b"Man", 0),
    (b"TWE=", b"Ma", 0),
    (b"TQ==", b"M", 0),
    (b"TQ=", b"M", 1),
    (b"TQ", b"M", 2),
    (b"T", b"", 1),
    (b"TWE", b"Ma", 1),
    (b"TWFu=", b"Man", 1),
    (b"TQ===", b"M", 1),
    (b"TW Fu\r\n\tYWJj", b"Manabc", 0),
    (b"TW!Fu", b"Man", 1),
    (b"TW\xffFu", b"Man", 1),
    (b"TQ=\r\n=", b"M", 0),                                  # whitespace between the "="
    (b"TQ==TWFu", b"M\x04\xd6\x16", 4),
    (b"TWFuTQ", b"ManM", 2),
    (b"", b"", 0),
    ("TWFu", b"Man", 0),                                     # str: its UTF-8 bytes
    ("TW\u00e9Fu", b"Man", 2),                               # a 2-byte character
])
def test_decode_worked_examples(text, data, errors):
    assert b64.decode(text) == (data, errors)


def lined(plain):
    return CRLF.join(plain[i:i + 68] for i in range(0, len(plain), 68))


SIZES = list(range(0, 120)) + [203, 204, 205, 4095, 4096, 4097, 100000]


def test_against_python_base64():
    for data in seeded_inputs(4648, SIZES)[::3]:  # the random-byte inputs
        plain = std_base64.b64encode(data)
        text = b64.encode(data)
        assert text.replace(CRLF, b"") == plain
        assert text == lined(plain)
        assert b64.decode(text) == (data, 0)
        assert b64.decode(plain) == (data, 0)
        assert b64.decode(std_base64.encodebytes(data)) == (data, 0)  # 76-column MIME lines


def pieces(buf, rng):
    """`buf` cut at random points, single bytes and empty pieces included."""
    out, i = [], 0
    while i < len(buf):
        n = rng.choice([0, 1, 1, 2, 3, rng.randrange(1, 200)])
        out.append(buf[i:i + n])
        i += n
    return out


def faulty(text, rng):
    """`text` with invalid characters, stray padding and whitespace spread in."""
    out = bytearray()
    for c in text:
        out.append(c)
        if rng.random() < 0.05:
            out += rng.choice([b"!", b"=", b"==", b" ", b"\x00", b"\xff", b"\r\n", b"-_"])
    return bytes(out)


def test_streams_in_pieces_agree_with_one_call():
    rng = random.Random(2045)
    enc, dec = b64.Encoder(), b64.Decoder()  # reused: final() starts a new stream
    for data in seeded_inputs(7, SIZES[::4]):
        parts = pieces(data, rng)
        text = b"".join(enc.update(p) for p in parts) + enc.final()
        assert text == b64.encode(data)
        for t in (text, faulty(text, rng), faulty(text, rng)[:-1]):
            one = b64.decode(t)
            got = b"".join(dec.update(p) for p in pieces(t, rng))
            assert (got, dec.final()) == one


def test_decoder_counts_as_it_goes():
    dec = b64.Decoder()
    assert dec.update(b"TQ==TW") == b"M\x04\xd6"
    assert dec.errors == 2
    assert dec.update("Fu") == b"\x16"
    assert dec.final() == 4                 # 2 for the "==" before data, 2 for the short group
    assert dec.errors == 0                  # a new stream
    assert (dec.update(b"TQ"), dec.final()) == (b"M", 2)


def test_encoder_holds_bytes_until_a_group_is_complete():
    enc = b64.Encoder()
    assert [enc.update(c) for c in (b"a", b"b", b"c")] == [b"", b"", b"YWJj"]
    assert enc.final() == b""
    assert enc.update(b"M") == b"" and enc.final() == b"TQ=="
    assert enc.final() == b""               # the stream after final() is empty


def test_any_buffer():
    data = b"Many hands make light work."
    text = std_base64.b64encode(data)
    for view in (bytearray(data), memoryview(data), array.array("B", data),
                 memoryview(b"--" + data + b"--")[2:-2]):
        assert b64.encode(view) == text
    for view in (bytearray(text), memoryview(text), memoryview(b"  " + text)[2:]):
        assert b64.decode(view) == (data, 0)
    with pytest.raises(TypeError):
        b64.encode("text")
    with pytest.raises(BufferError):
        b64.decode(memoryview(text)[::2])
