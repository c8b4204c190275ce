import sys
from typing import Final

if sys.version_info >= (3, 12):
    from collections.abc import Buffer
else:
    from typing_extensions import Buffer

LINE_WIDTH: Final[int]

def encode(data: Buffer) -> bytes:
    """Base64 text, CR LF after every 68 characters, never at the end."""

def decode(text: Buffer | str) -> tuple[bytes, int]:
    """(data, errors): whitespace skipped, invalid characters and padding faults counted."""

class Encoder:
    """A Base64 stream in pieces; final() ends it and starts a new one."""
    def __init__(self) -> None: ...
    def update(self, data: Buffer) -> bytes: ...
    def final(self) -> bytes: ...

class Decoder:
    """Base64 text in pieces; final() returns the stream's errors and starts a new one."""
    def __init__(self) -> None: ...
    def update(self, text: Buffer | str) -> bytes: ...
    def final(self) -> int: ...
    @property
    def errors(self) -> int: ...
