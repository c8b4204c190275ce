"""Shared helpers of the kelp package tests: seeded data, a token writer for
hand-made LZ77 streams, and the kelp tool built beside the package."""
import os
import random

import pytest


def seeded_inputs(seed, sizes):
    """Data of each size in three kinds (random bytes, words, runs), the same
    on every run."""
    rng = random.Random(seed)
    words = [b"kelp", b"stream", b"window", b"match", b"token", b"\r\n", b" ", b"0x7f"]
    out = []
    for size in sizes:
        out.append(bytes(rng.getrandbits(8) for _ in range(size)))
        text = bytearray()
        while len(text) < size:
            text += rng.choice(words)
        out.append(bytes(text[:size]))
        runs = bytearray()
        while len(runs) < size:
            runs += bytes([rng.getrandbits(8)]) * rng.randrange(1, 40)
        out.append(bytes(runs[:size]))
    return out


def _ceil_log2(n):
    return (n - 1).bit_length() if n > 0 else -1


class TokenWriter:
    """Writes LZ77 tokens bit by bit, most significant bit first: a literal is
    a 0 flag and 8 bits; a match is a 1 flag, the length code of L (n one-bits,
    a zero-bit, the low n bits of L - 1, n = floor(log2(L - 1))) and the
    position in ceil(log2(W)) bits, W being the bytes described so far."""

    def __init__(self):
        self.bits = []
        self.window = 0

    def _put(self, value, width):
        self.bits += [(value >> (width - 1 - i)) & 1 for i in range(width)]

    def literal(self, byte):
        self._put(byte, 9)
        self.window += 1
        return self

    def match(self, off, length, width=None):
        q = length - 1
        n = q.bit_length() - 1
        self.bits.append(1)
        self.bits += [1] * n + [0]
        self._put(q - (1 << n), n)
        self._put(off, _ceil_log2(self.window) if width is None else width)
        self.window += length
        return self

    def raw(self, *bits):
        self.bits += bits
        return self

    def stream(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


@pytest.fixture(scope="session")
def kelp_tool():
    tool = os.environ.get("KELP_TOOL")
    if not tool:
        pytest.skip("KELP_TOOL names the kelp tool (ctest sets it)")
    return tool
