// Decompress on arbitrary bytes with an arbitrary length from 0 to 65536: no
// fault, a result of 1 or 0, nothing written past the length (the output is
// a heap buffer of exactly that size, so AddressSanitizer sees any overrun),
// and the same result and bytes as the literal reader of the tests. The
// stream is the input followed by zero bytes, as many as the decoder may read
// for that length (Lz77MaxStreamRead): a cut-short stream is the caller's
// fault, and the padding keeps it from being mistaken for the decoder's.
// Both middle loops of the decoder, whichever one the build uses, give what
// Decompress gave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <kelp/lz77.h>
#include "fuzz/fuzz_check.h"
#include "lz77/decode_loops.h"
#include "tests/lz77/literal_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCompressLZ77 codec;
  static kelp::test::LiteralReader model;
  if (size < 3) return 0;
  int32_t srclen = static_cast<int32_t>((data[0] | data[1] << 8 | (data[2] & 1) << 16) % 65537);
  // Half the inputs ask for short outputs, which the (slow) literal reader
  // checks byte for byte.
  const bool checkWithModel = (data[2] & 2) != 0;
  if (checkWithModel) srclen %= 4097;
  const uint8_t* stream = data + 3;
  size_t streamLen = size - 3;

  std::vector<uint8_t> src(std::max(streamLen, static_cast<size_t>(Lz77MaxStreamRead(srclen))), 0);
  if (streamLen) std::memcpy(src.data(), stream, streamLen);
  std::vector<uint8_t> dst(static_cast<size_t>(srclen));

  int32_t r = codec.Decompress(dst.data(), srclen, src.data());
  FUZZ_CHECK(r == 0 || r == 1);
  if (checkWithModel) {
    std::vector<uint8_t> expected(dst.size());
    FUZZ_CHECK_EQ(model.Read(expected.data(), srclen, src.data()).result, r);
    FUZZ_CHECK_EQ(dst, expected);
  }
  if (srclen >= 1) {
    using kelp::lz77::MiddleLoop;
    for (MiddleLoop loop : {MiddleLoop::kManyRegisters, MiddleLoop::kFewRegisters}) {
      std::vector<uint8_t> other(dst.size());
      FUZZ_CHECK_EQ(kelp::lz77::DecodeTokens(other.data(), srclen, src.data(), loop).result, r);
      FUZZ_CHECK_EQ(other, dst);
    }
  }
  return 0;
}
