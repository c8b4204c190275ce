import sys
from typing import Final

if sys.version_info >= (3, 12):
    from collections.abc import Buffer
else:
    from typing_extensions import Buffer

MAX_LENGTH: Final[int]

def compress(data: Buffer) -> bytes | None:
    """The stream of `data` (at most 65536 bytes), or None when it would not be shorter."""

def decompress(stream: Buffer, length: int, *, allow_trailing: bool = False) -> bytes:
    """The `length` bytes (0..65536) that `stream` describes; raises kelp.CorruptStream."""

class Codec:
    """A codec object for repeated calls; its tables are allocated once."""
    def __init__(self) -> None: ...
    def compress(self, data: Buffer) -> bytes | None: ...
    def decompress(self, stream: Buffer, length: int, *, allow_trailing: bool = False) -> bytes: ...
