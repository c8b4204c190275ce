from kelp import base64 as base64, des as des, lz77 as lz77

__version__: str

class CorruptStream(ValueError): ...
