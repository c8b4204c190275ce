"""kelp.des: known-answer vectors, the schedule's byte layout, ECB against
OpenSSL, and the size checks."""
import os
import random
import shutil
import subprocess

import pytest

from kelp import des

# key, plaintext, ciphertext
KNOWN_ANSWERS = [
    ("133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"),  # the FIPS worked example
    ("0E329232EA6D0D73", "8787878787878787", "0000000000000000"),
    ("0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"),  # "Now is t"
    ("0101010101010101", "95F8A5E5DD31D900", "8000000000000000"),
    ("8001010101010101", "0000000000000000", "95A8D72813DAA94D"),
]


@pytest.mark.parametrize("key,plain,cipher", KNOWN_ANSWERS)
def test_known_answers(key, plain, cipher):
    s = des.schedule(bytes.fromhex(key))
    assert des.encrypt_block(s, bytes.fromhex(plain)) == bytes.fromhex(cipher)
    assert des.decrypt_block(s, bytes.fromhex(cipher)) == bytes.fromhex(plain)


def test_schedule_layout():
    s = des.schedule(bytes.fromhex("133457799BBCDFF1"))
    assert len(s) == 128
    # K1 = 000110 110000 001011 101111 111111 000111 000001 110010: the groups
    # of S-boxes 1, 3, 5, 7 then 2, 4, 6, 8, each read from bit 0 upwards.
    assert s[:8] == bytes([0x18, 0x34, 0x3F, 0x20, 0x03, 0x3D, 0x38, 0x13])
    assert all(b < 0x40 for b in s)
    # the parity bits (each key byte's lowest) are ignored
    assert des.schedule(bytes.fromhex("123456789ABCDEF0")) == des.schedule(bytes.fromhex("133557799BBDDFF1"))


def test_ecb_is_block_by_block():
    rng = random.Random(463)
    s = des.schedule(bytes(rng.getrandbits(8) for _ in range(8)))
    data = bytes(rng.getrandbits(8) for _ in range(8 * 1000))  # past the GIL threshold
    enc = des.encrypt_ecb(s, bytearray(data))
    assert enc == b"".join(des.encrypt_block(s, data[i:i + 8]) for i in range(0, len(data), 8))
    assert des.decrypt_ecb(memoryview(s), enc) == data
    assert des.encrypt_ecb(s, b"") == b""


@pytest.mark.skipif(shutil.which("openssl") is None, reason="needs the openssl tool")
def test_ecb_against_openssl():
    rng = random.Random(4631)
    for _ in range(4):
        key = bytes(rng.getrandbits(8) for _ in range(8))
        data = bytes(rng.getrandbits(8) for _ in range(8 * rng.randrange(1, 600)))
        run = subprocess.run(["openssl", "enc", "-des-ecb", "-provider", "legacy", "-provider",
                              "default", "-nopad", "-K", key.hex()],
                             input=data, capture_output=True)
        if run.returncode != 0:
            pytest.skip("this OpenSSL has no legacy provider: " + run.stderr.decode())
        assert des.encrypt_ecb(des.schedule(key), data) == run.stdout


@pytest.mark.parametrize("call,message", [
    (lambda: des.schedule(bytes(7)), "key must be 8 bytes, not 7"),
    (lambda: des.encrypt_block(bytes(127), bytes(8)), "schedule must be 128 bytes, not 127"),
    (lambda: des.decrypt_block(bytes(128), bytes(9)), "block must be 8 bytes, not 9"),
    (lambda: des.encrypt_ecb(bytes(128), bytes(12)), "multiple of 8 bytes, not 12"),
    (lambda: des.decrypt_ecb(bytes(129), bytes(8)), "schedule must be 128 bytes, not 129"),
])
def test_sizes_are_checked(call, message):
    with pytest.raises(ValueError, match=message):
        call()
