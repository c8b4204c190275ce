"""Single DES (FIPS 46-3) over a 128-byte key schedule made once per key.

Single DES is broken as a cipher (56-bit keys): it is here to read and write
what existing hosts store.
"""
from kelp._kelp import des as _codec

BLOCK_SIZE = _codec.BLOCK_SIZE
SCHEDULE_SIZE = _codec.SCHEDULE_SIZE
decrypt_block = _codec.decrypt_block
decrypt_ecb = _codec.decrypt_ecb
encrypt_block = _codec.encrypt_block
encrypt_ecb = _codec.encrypt_ecb
schedule = _codec.schedule

__all__ = ["BLOCK_SIZE", "SCHEDULE_SIZE", "decrypt_block", "decrypt_ecb", "encrypt_block",
           "encrypt_ecb", "schedule"]
