import sys
from typing import Final

if sys.version_info >= (3, 12):
    from collections.abc import Buffer
else:
    from typing_extensions import Buffer

BLOCK_SIZE: Final[int]
SCHEDULE_SIZE: Final[int]

def schedule(key: Buffer) -> bytes:
    """The 128-byte key schedule of an 8-byte key."""

def encrypt_block(schedule: Buffer, block: Buffer) -> bytes: ...
def decrypt_block(schedule: Buffer, block: Buffer) -> bytes: ...
def encrypt_ecb(schedule: Buffer, data: Buffer) -> bytes:
    """Each 8-byte block on its own; len(data) must be a multiple of 8."""

def decrypt_ecb(schedule: Buffer, data: Buffer) -> bytes:
    """Each 8-byte block on its own; len(data) must be a multiple of 8."""
