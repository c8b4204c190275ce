// Decompress on arbitrary bytes with an arbitrary length from 0 to 65536: no
// fault, a result of 1 or 0, and nothing written past the length (the output
// is a heap buffer of exactly that size, so AddressSanitizer sees any
// overrun). The stream is the input followed by zero bytes, as many as a
// stream for that length could ever need: a cut-short stream is the caller's
// fault, and the padding keeps it from being mistaken for the decoder's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lz77/compress_lz77.h"

namespace {

// A match token is at most 1 + 31 + 16 bits and yields at least 2 bytes; a
// literal token is 9 bits for 1 byte; a bad length prefix stops at 16 bits.
size_t MaxStreamBytes(int32_t srclen) { return static_cast<size_t>(srclen) * 6 + 16; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCompressLZ77 codec;
  if (size < 3) return 0;
  int32_t srclen = static_cast<int32_t>((data[0] | data[1] << 8 | (data[2] & 1) << 16) % 65537);
  const uint8_t* stream = data + 3;
  size_t streamLen = size - 3;

  std::vector<uint8_t> src(std::max(streamLen, MaxStreamBytes(srclen)), 0);
  if (streamLen) std::memcpy(src.data(), stream, streamLen);
  std::vector<uint8_t> dst(static_cast<size_t>(srclen));

  int32_t r = codec.Decompress(dst.data(), srclen, src.data());
  if (r != 0 && r != 1) std::abort();
  return 0;
}
