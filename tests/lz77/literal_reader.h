// A literal reader of the stream format, as the model that the fast decoder
// is compared with: every bit is read with TestBit or CopyBits at a bit
// cursor moved with MoveBitPos, value fields go through a swapped 32-bit
// word, and matches are copied one byte at a time. It treats corrupt
// streams as Decompress documents (0 at the first match that breaks a
// limit, nothing written for it) and records the last stream byte it read.
#ifndef KELP_TESTS_LZ77_LITERAL_READER_H
#define KELP_TESTS_LZ77_LITERAL_READER_H

#include <cstdint>

#include <kelp/lz77.h>

namespace kelp::test {

struct LiteralReadResult {
  int32_t result = 0;
  int32_t produced = 0;   // bytes written to dst
  int32_t bytePos = 0;    // cursor after the last bit read
  int32_t bitPos = 0;
  int32_t bytesRead = 0;  // stream bytes that held a bit that was read
};

class LiteralReader : public CCompressLZ77 {
 public:
  LiteralReadResult Read(uint8_t* dst, int32_t srclen, const uint8_t* src) {
    LiteralReadResult r;
    int32_t byte = 0, bit = 0;
    auto moved = [&](int32_t nBits) {
      if (nBits > 0) {
        const int32_t lastBit = byte * 8 + bit + nBits - 1;
        if (lastBit / 8 + 1 > r.bytesRead) r.bytesRead = lastBit / 8 + 1;
      }
      MoveBitPos(byte, bit, nBits);
    };
    auto readBit = [&] {
      const bool one = TestBit(src[byte], bit);
      moved(1);
      return one;
    };
    auto readValue = [&](int32_t n) {
      uint32_t word = 0;
      CopyBits(reinterpret_cast<uint8_t*>(&word) + (32 - n) / 8, (32 - n) % 8, src + byte, bit, n);
      moved(n);
      SwapByteOrder(word);
      return word;
    };
    auto finish = [&](int32_t result, int32_t produced) {
      r.result = result;
      r.produced = produced;
      r.bytePos = byte;
      r.bitPos = bit;
      return r;
    };

    if (srclen > _MAX_WINDOW_SIZE) return finish(0, 0);
    int32_t i = 0;
    while (i < srclen) {
      if (!readBit()) {
        CopyBits(dst + i, 0, src + byte, bit, 8);
        moved(8);
        ++i;
        continue;
      }
      if (i == 0) return finish(0, i);
      int32_t n = 0;
      while (readBit()) {
        if (++n == 16) return finish(0, i);
      }
      const int64_t len = n == 0 ? 2 : (int64_t{1} << n) + readValue(n) + 1;
      if (i + len > srclen) return finish(0, i);
      const auto off = static_cast<int32_t>(readValue(CeilLog2(i)));
      if (off >= i) return finish(0, i);
      for (int32_t j = 0; j < len; ++j) dst[i + j] = dst[off + j];
      i += static_cast<int32_t>(len);
    }
    return finish(1, i);
  }
};

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_LITERAL_READER_H
