// Compress and Decompress on large structured inputs built from a short
// seed: runs of one byte, stretches over small alphabets, and copies of
// earlier pieces (some with a byte changed), up to the full 65536-byte
// window. Random bytes rarely compress and short inputs never reach the
// long positions, long matches and the window's edge; these do, in a few
// seconds of fuzzing. The library's stream must equal the literal model's
// byte for byte, stay within dst[len + 5], and decode back to the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <kelp/lz77.h>
#include "fuzz/fuzz_check.h"
#include "tests/lz77/literal_model.h"

namespace {

// The seed's bytes one by one, then a generator seeded from all of them,
// so a few bytes describe a whole window.
class SeedReader {
 public:
  SeedReader(const uint8_t* data, size_t size) : data_(data), size_(size) {
    for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 0x100000001B3ull;
  }
  uint32_t Byte() {
    if (at_ < size_) return data_[at_++];
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 24) & 0xFF;
  }
  uint32_t Word() { return Byte() | Byte() << 8; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint64_t state_ = 0xCBF29CE484222325ull;
};

std::vector<uint8_t> Build(SeedReader& in) {
  // Half the inputs fill the whole window, the rest end anywhere below it.
  const uint32_t head = in.Byte();
  const size_t len = (head & 1) ? 65536 - (head >> 1) % 4 : 1 + in.Word() % 65536;
  std::vector<uint8_t> v;
  v.reserve(len);
  while (v.size() < len) {
    const size_t left = len - v.size();
    const uint32_t op = in.Byte();
    switch (op % 4) {
      case 0: {  // one byte repeated
        const auto c = static_cast<uint8_t>(in.Byte());
        v.insert(v.end(), std::min<size_t>(left, 1 + in.Word() % 2048), c);
        break;
      }
      case 1: {  // a stretch over an alphabet of 1 to 4 symbols
        const uint32_t base = in.Byte(), symbols = 1 + (op >> 2) % 4;
        for (size_t n = std::min<size_t>(left, 1 + in.Byte() % 64); n != 0; --n) {
          v.push_back(static_cast<uint8_t>(base + in.Byte() % symbols));
        }
        break;
      }
      default: {  // a copy of an earlier piece, forwards, possibly overlapping
        if (v.empty()) {
          v.push_back(static_cast<uint8_t>(in.Byte()));
          break;
        }
        const size_t from = in.Word() % v.size();
        const size_t n = std::min<size_t>(left, 3 + ((op & 4) ? in.Word() % 4096 : in.Byte()));
        for (size_t i = 0; i < n; ++i) v.push_back(v[from + i]);
        if (op & 8) v.back() ^= static_cast<uint8_t>(1 + in.Byte() % 255);
        break;
      }
    }
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CCompressLZ77 codec;
  static kelp::test::LiteralLz77 model;
  if (size > 64) return 0;  // the seed describes the input; it need not be long
  SeedReader reader(data, size);
  // Exactly len bytes of input and len + 6 of output on the heap, so that
  // AddressSanitizer sees any access beyond them.
  const std::vector<uint8_t> src = Build(reader);
  const auto len = static_cast<int32_t>(src.size());
  std::vector<uint8_t> fast(src.size() + 6, 0x5A), slow(src.size() + 6, 0x5A);

  const int32_t r = codec.Compress(src.data(), len, fast.data());
  const int32_t m = model.Compress(src.data(), len, slow.data());
  FUZZ_CHECK_EQ(r, m);
  if (r == 0) return 0;
  FUZZ_CHECK(r >= 3 && r < len);
  FUZZ_CHECK_EQ(std::span(fast.data(), static_cast<size_t>(r)), std::span(slow.data(), static_cast<size_t>(r)));

  const std::vector<uint8_t> stream(fast.begin(), fast.begin() + r);
  std::vector<uint8_t> back(src.size());
  FUZZ_CHECK_EQ(codec.Decompress(back.data(), len, stream.data()), 1);
  FUZZ_CHECK_EQ(back, src);
  return 0;
}
