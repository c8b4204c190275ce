"""Base64 in 68-character CR LF lines, and a decoder that counts faults.

encode(data) and decode(text) -> (data, errors) take one whole stream;
Encoder and Decoder take it in pieces of any size with the same result.
"""
from kelp._kelp import base64 as _codec

LINE_WIDTH = _codec.LINE_WIDTH
Decoder = _codec.Decoder
Encoder = _codec.Encoder
decode = _codec.decode
encode = _codec.encode

__all__ = ["LINE_WIDTH", "Decoder", "Encoder", "decode", "encode"]
