// The block's suffix array and prefix lengths against a plain sort
// of the suffixes, on inputs whose induced sorting recurses most: small
// alphabets, periods, runs, and the types' corner cases (all equal, strictly
// falling, strictly rising).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "lz77/suffix_array.h"
#include "tests/common/test_data.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::lz77::BuildSuffixTables;
using kelp::lz77::kSuffixBlockMax;
using kelp::lz77::kSuffixTablesWords;
using kelp::lz77::SuffixTables;

void ExpectSortedSuffixes(const std::vector<uint8_t>& s, const std::string& what) {
  const auto n = static_cast<int32_t>(s.size());
  auto block = std::make_unique<int32_t[]>(kSuffixTablesWords);
  const SuffixTables t(block.get());
  BuildSuffixTables(s.data(), n, t);
  std::vector<int32_t> want(s.size());
  std::iota(want.begin(), want.end(), 0);
  std::sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
    return std::lexicographical_compare(s.begin() + a, s.end(), s.begin() + b, s.end());
  });
  for (int32_t r = 0; r < n; ++r) {
    ASSERT_EQ(t.sa[r], want[r]) << what << ", rank " << r;
    int32_t shared = 0;
    if (r > 0) {
      while (want[r - 1] + shared < n && want[r] + shared < n &&
             s[want[r - 1] + shared] == s[want[r] + shared]) {
        ++shared;
      }
    }
    ASSERT_EQ(t.lcp[r], shared) << what << ", rank " << r;
  }
}

TEST(SuffixArray, MatchesPlainSortOfTheSuffixes) {
  using kelp::test::Repeat;
  for (const char* text : {"a", "ab", "ba", "aa", "aaaa", "abab", "dcba", "abcd", "banana",
                           "mississippi", "abracadabra", "aabaabaab", "cabbage"}) {
    ExpectSortedSuffixes(std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)),
                         text);
  }
  ExpectSortedSuffixes(Repeat("ab", 3000), "ab x 3000");
  ExpectSortedSuffixes(Repeat("aab", 2000), "aab x 2000");
  ExpectSortedSuffixes(std::vector<uint8_t>(5000, 7), "5000 equal bytes");
  std::vector<uint8_t> falling(256), rising(256);
  for (int k = 0; k < 256; ++k) falling[k] = static_cast<uint8_t>(255 - k), rising[k] = static_cast<uint8_t>(k);
  ExpectSortedSuffixes(falling, "255 down to 0");
  ExpectSortedSuffixes(rising, "0 up to 255");
  std::mt19937_64 rng(5);
  for (int k = 0; k < 400; ++k) {
    const size_t n = 1 + rng() % 600;
    const int symbols = 1 + static_cast<int>(rng() % 4);
    ExpectSortedSuffixes(kelp::test::FewSymbols(rng, n, symbols),
                         std::to_string(n) + " bytes over " + std::to_string(symbols));
  }
  ExpectSortedSuffixes(kelp::test::RandomBytes(rng, 3000), "3000 random bytes");
  ExpectSortedSuffixes(kelp::test::Periodic(rng, 4000, 37, 100), "period 37, noisy");
}

TEST(SuffixArray, FullBlocksOfFewSymbols) {
  // The largest block, where positions and prefix lengths reach 65535.
  std::mt19937_64 rng(6);
  ExpectSortedSuffixes(kelp::test::FewSymbols(rng, kSuffixBlockMax, 2), "65536 bytes over 2");
  // Equal bytes: the shorter suffix first, sharing all of itself.
  const std::vector<uint8_t> zeros(kSuffixBlockMax, 0);
  auto block = std::make_unique<int32_t[]>(kSuffixTablesWords);
  const SuffixTables t(block.get());
  BuildSuffixTables(zeros.data(), kSuffixBlockMax, t);
  for (int32_t r = 0; r < kSuffixBlockMax; ++r) {
    ASSERT_EQ(t.sa[r], kSuffixBlockMax - 1 - r);
    ASSERT_EQ(t.lcp[r], r);
  }
}

}  // namespace
