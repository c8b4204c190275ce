"""kelp: exact codecs for the bytes that kelp32.dll hosts store.

- kelp.base64: Base64 text in 68-character CR LF lines; a decoder that counts
  faults instead of failing.
- kelp.lz77: one-buffer LZ77 streams (at most 65536 bytes of data; the stream
  holds no length).
- kelp.des: single DES blocks over a 128-byte key schedule.

Every function takes bytes, bytearray, memoryview or any other contiguous
buffer, and returns bytes.
"""
from kelp._kelp import CorruptStream, __version__
from kelp import base64, des, lz77

__all__ = ["CorruptStream", "__version__", "base64", "des", "lz77"]
