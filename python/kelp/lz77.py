"""One-buffer LZ77 streams of at most 65536 bytes of data.

compress(data) gives the stream, or None when it would not be shorter;
decompress(stream, length) needs the data's length back, since the stream
holds none, and refuses a stream that disagrees with it (one that ends too
soon or has whole bytes after its tokens; allow_trailing=True accepts those). The module functions are safe from any thread (each thread has a
codec object of its own); a Codec keeps one object for repeated calls.
"""
from kelp._kelp import lz77 as _codec

MAX_LENGTH = _codec.MAX_LENGTH
Codec = _codec.Codec
compress = _codec.compress
decompress = _codec.decompress

__all__ = ["MAX_LENGTH", "Codec", "compress", "decompress"]
