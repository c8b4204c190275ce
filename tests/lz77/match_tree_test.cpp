// The tree search in the suffix array against the rule it answers, written
// out plainly: at position i, over the positions j <= i - 2 that start a
// node, the largest min(shared prefix, i - j), the newest among equals,
// none below 3. Its ties go to a scan of the candidates or to the wavelet
// matrix, each checked alone; the wavelet itself against a plain search of
// the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lz77/match_tree.h"
#include "lz77/pair_nodes.h"
#include "lz77/suffix_array.h"
#include "tests/common/test_data.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::lz77::MatchTree;
using kelp::lz77::PositionWavelet;

struct Found {
  bool found;
  int32_t length, position;
  bool operator==(const Found&) const = default;
};

// The rule at every position, from a table of shared prefixes.
std::vector<Found> PlainRule(const std::vector<uint8_t>& s) {
  const auto n = static_cast<int32_t>(s.size());
  std::vector<std::vector<uint16_t>> shared(n + 1, std::vector<uint16_t>(n + 1, 0));
  for (int32_t a = n - 1; a >= 0; --a) {
    for (int32_t b = n - 1; b >= 0; --b) {
      shared[a][b] = s[a] == s[b] ? static_cast<uint16_t>(shared[a + 1][b + 1] + 1) : 0;
    }
  }
  std::vector<Found> out;
  for (int32_t i = 0; i + 3 <= n; ++i) {
    Found best{false, 2, -1};
    for (int32_t j = 0; j <= i - 2; ++j) {
      if (!kelp::lz77::StartsNode(s.data(), j)) continue;
      const int32_t value = std::min<int32_t>(shared[i][j], i - j);
      if (value >= 3 && value >= best.length) best = {true, value, j};
    }
    if (!best.found) best = {false, 0, 0};
    out.push_back(best);
  }
  return out;
}

struct Shape {
  std::string kind;
  std::vector<uint8_t> data;
};

std::vector<Shape> Shapes(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  return {{"random", kelp::test::RandomBytes(rng, n)},
          {"2 symbols", kelp::test::FewSymbols(rng, n, 2)},
          {"4 symbols", kelp::test::FewSymbols(rng, n, 4)},
          // Borders of 2, 3 and 4 bytes side by side: intervals shallower
          // than 3 are not nodes, those of 3 are.
          {"12 symbols", kelp::test::FewSymbols(rng, n, 12)},
          {"40 symbols", kelp::test::FewSymbols(rng, n, 40)},
          {"text", kelp::test::TextLike(rng, n)},
          {"runs", kelp::test::Runs(rng, n, 6)},
          {"ab repeated", kelp::test::Repeat("ab", n / 2)},
          {"zeros", std::vector<uint8_t>(n, 0)},
          {"tied copies of 9 bytes, 3 endings", kelp::test::TiedCopies(rng, n, 9, 3)},
          {"tied copies of 3 bytes, 2 endings", kelp::test::TiedCopies(rng, n, 3, 2)},
          {"runs of a period of 5", kelp::test::RunsOfAPeriod(rng, n, 5)},
          {"runs of a period of 2", kelp::test::RunsOfAPeriod(rng, n, 2)},
          {"later copies share more", kelp::test::LaterSharesMore(rng, n)}};
}

// Ties answered by scans (as built), or every one by the wavelet; returns
// whether the wavelet was built.
bool CompareWithRule(const Shape& in, bool wavelet) {
  const auto n = static_cast<int32_t>(in.data.size());
  std::vector<int32_t> words(kelp::lz77::kSuffixTablesWords);
  const kelp::lz77::SuffixTables t(words.data());
  kelp::lz77::BuildSuffixTables(in.data.data(), n, t);
  auto tree = std::make_unique<MatchTree>();
  tree->Build(in.data.data(), n, t.sa, t.lcp);
  if (wavelet) {
    tree->scanMost = 0;
    tree->scanAllowance = 0;
  }
  const std::vector<Found> want = PlainRule(in.data);
  for (int32_t i = 0; i + 3 <= n; ++i) {
    Found got{false, 0, 0};
    got.found = tree->Search(i, got.length, got.position);
    if (!got.found) got = {false, 0, 0};
    if (got == want[i]) continue;
    ADD_FAILURE() << in.kind << " (" << n << " bytes), " << (wavelet ? "wavelet" : "scans")
                            << ", at " << i << ": (" << got.length << ", " << got.position
                            << "), want (" << want[i].length << ", " << want[i].position << ")";
    break;  // the first difference says enough
  }
  return tree->waveletBuilt;
}

TEST(MatchTree, EveryPositionFollowsTheRule) {
  uint64_t seed = 1;
  for (size_t n : {3, 4, 7, 64, 300, 1500}) {
    for (const Shape& in : Shapes(n, seed++)) {
      EXPECT_FALSE(CompareWithRule(in, false)) << in.kind;
      // Every copy after the first few ties: the wavelet answers them.
      const bool tied = in.kind.rfind("tied", 0) == 0 && n >= 64;
      EXPECT_TRUE(CompareWithRule(in, true) || !tied) << in.kind;
    }
  }
}

TEST(PositionWavelet, LargestAtMostMatchesAPlainSearch) {
  std::mt19937_64 rng(11);
  auto w = std::make_unique<PositionWavelet>();
  for (int32_t n : {1, 2, 63, 64, 65, 1000, 4096, 65536}) {
    for (uint32_t spread : {4u, 300u, 65535u}) {
      std::vector<uint16_t> values(n), copy, scratch(n);
      for (auto& v : values) v = static_cast<uint16_t>(rng() % spread);
      copy = values;
      w->Build(copy.data(), n, scratch.data());
      for (int q = 0; q < 300; ++q) {
        uint32_t first = static_cast<uint32_t>(rng() % (n + 1));
        uint32_t end = static_cast<uint32_t>(rng() % (n + 1));
        if (first > end) std::swap(first, end);
        if (q == 0) first = 0, end = static_cast<uint32_t>(n);
        const uint32_t bound = q % 3 == 0 ? static_cast<uint32_t>(rng() % 65536) : rng() % (spread + 1);
        int32_t want = -1;
        for (uint32_t k = first; k < end; ++k) {
          if (values[k] <= bound) want = std::max<int32_t>(want, values[k]);
        }
        ASSERT_EQ(w->LargestAtMost(first, end, bound), want)
            << n << " values below " << spread << ", range " << first << ".." << end << ", bound " << bound;
      }
    }
  }
}

}  // namespace
