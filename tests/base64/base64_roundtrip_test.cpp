// Encoder text decoded again, both sides fed in random pieces.
#include <gtest/gtest.h>

#include <kelp/base64.h>
#include "base64_streams.h"
#include "tests/common/test_data.h"

namespace kelp::test {
namespace {

TEST(Base64RoundTrip, RandomSplitsGiveTheInputWithNoErrors) {
  auto rng = SeededRng(8);
  for (int round = 0; round < 400; ++round) {
    // The first 60 rounds take each length from 0 to 59, so the empty input and every remainder
    // modulo 3 occur; later rounds draw lengths up to 3999.
    size_t n = round < 60 ? static_cast<size_t>(round) : rng() % 4000;
    std::vector<uint8_t> data = RandomBytes(rng, n);
    Base64EncodeState es{};
    std::string text = EncodeStream(data, RandomSplit(rng, n, 1 + rng() % 200), &es);
    Base64DecodeState ds{};
    DecodeResult back = DecodeStream(text, RandomSplit(rng, text.size(), 1 + rng() % 200), &ds);
    ASSERT_EQ(back.errors, 0) << n << " bytes";
    // The first check sums the counts each call reported; this one reads the total kept in the
    // state.
    ASSERT_EQ(ds.nErrorTotal, 0);
    ASSERT_EQ(ToHex(back.bytes), ToHex(data)) << n << " bytes";
  }
}

}  // namespace
}  // namespace kelp::test
