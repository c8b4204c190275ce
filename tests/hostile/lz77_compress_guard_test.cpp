// Compress with dst exactly len + 6 bytes long, ending at an inaccessible
// page (dst[len + 5] is its last readable byte), and the input ending at one:
// the worst cases for the output bound and for the search must stay inside.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/guard_pages.h"
#include "tests/common/test_data.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::test::GuardedBuffer;

struct Outcome {
  int32_t result;
  std::vector<uint8_t> stream;
};

Outcome GuardedCompress(CCompressLZ77& codec, const std::vector<uint8_t>& in, uint8_t fill) {
  GuardedBuffer src(in.data(), in.size());
  GuardedBuffer dst(in.size() + 6);
  std::fill(dst.data(), dst.data() + dst.size(), fill);
  int32_t r = codec.Compress(src.data(), static_cast<int32_t>(in.size()), dst.data());
  return {r, r > 0 ? std::vector<uint8_t>(dst.data(), dst.data() + r) : std::vector<uint8_t>{}};
}

TEST(Lz77CompressGuard, WorstCasesStayInsideTheirRoom) {
  auto rng = kelp::test::SeededRng(31);
  const std::vector<std::vector<uint8_t>> inputs = {
      kelp::test::FurthestWriteInput(),          // writes dst[len + 5] itself
      kelp::test::RandomBytes(rng, 65536),       // never pays: the early stop
      kelp::test::Repeat("ab", 32768),           // the longest length codes
      kelp::test::FewSymbols(rng, 65536, 2),     // the longest chains
      std::vector<uint8_t>(65536, 0),            // one run node
      kelp::test::TextLike(rng, 65535),
      {0x41},
      {0x61, 0x61},
  };
  CCompressLZ77 codec;
  for (const auto& in : inputs) {
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      Outcome out = GuardedCompress(codec, in, fill);
      ASSERT_GE(out.result, 0) << in.size();
      ASSERT_LT(out.result, static_cast<int32_t>(in.size())) << in.size();
      if (out.result == 0) continue;
      std::vector<uint8_t> back(in.size());
      ASSERT_EQ(codec.Decompress(back.data(), static_cast<int32_t>(back.size()), out.stream.data()), 1);
      ASSERT_EQ(back, in);
    }
  }
}

TEST(Lz77CompressGuard, RefusedInputTouchesNothing) {
  // Nothing is read from src or written to dst: both are one-page guards.
  GuardedBuffer src(0), dst(0);
  CCompressLZ77 codec;
  EXPECT_EQ(codec.Compress(src.data(), 65537, dst.data()), -1);
  EXPECT_EQ(codec.Compress(src.data(), 0, dst.data()), 0);
  EXPECT_EQ(codec.Compress(src.data(), -5, dst.data()), 0);
  for (int32_t len : {-1, -2, -3, -65536, -65537, INT32_MIN + 2, INT32_MIN + 1, INT32_MIN}) {
    EXPECT_EQ(codec.Compress(src.data(), len, dst.data()), 0) << len;
  }
}

}  // namespace
