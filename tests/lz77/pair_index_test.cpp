// The pair index and the match search, in the literal model and in the
// library: node contents token by token, the search's tie and cap rules,
// and the one assertion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lz77/lz77_assert.h"
#include "tests/common/test_data.h"
#include "tests/lz77/index_probe.h"
#include "tests/lz77/literal_model.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::test::ChainNode;
using kelp::test::ChainOf;
using kelp::test::Key;
using kelp::test::LibraryIndex;
using kelp::test::LiteralLz77;

struct Found {
  int32_t pos, len;  // len 0: no match
  bool operator==(const Found&) const = default;
};

// The compressor's parse without the stream: a search at each token, then
// the token's bytes entered into the index. `after` runs after each token.
template <typename Codec>
std::vector<Found> Parse(Codec& codec, const std::vector<uint8_t>& in,
                         const std::function<void(int32_t at)>& after = {}) {
  std::vector<Found> tokens;
  const auto len = static_cast<int32_t>(in.size());
  for (int32_t i = 0; i < len;) {
    Found f{-1, 0};
    const int32_t at = i;
    if (codec.FindMatch(in.data(), len, i, &f.pos, &f.len)) {
      codec.InsertPairs(f.len);
      i += f.len;
    } else {
      f = {-1, 0};
      codec.InsertPairs(1);
      i += 1;
    }
    tokens.push_back(f);
    if (after) after(at);
  }
  return tokens;
}

void Begin(LiteralLz77& m, const std::vector<uint8_t>& in) { m.Start(in.data()); }
void Begin(LibraryIndex& l, const std::vector<uint8_t>& in) {
  l.Start(in.data(), static_cast<int32_t>(in.size()));
}

// "aaaabaaab", token by token. Node k = {wFirst, wLast, wNext}, wLast -1
// where a node of two different bytes leaves it unwritten.
struct NodeState {
  uint32_t k;
  int32_t first, last, next;
};
struct IndexStep {
  int32_t at;
  Found token;
  int32_t wndAfter;
  std::vector<NodeState> nodes;  // every node handed out so far
  uint16_t aa, ab, ba;           // heads after the token
};
const std::vector<IndexStep>& AaaabaaabSteps() {
  static const std::vector<IndexStep> steps = {
      {0, {-1, 0}, 1, {}, 0, 0, 0},
      {1, {-1, 0}, 2, {{1, 0, 0, 0}}, 1, 0, 0},
      {2, {0, 2}, 4, {{1, 0, 2, 0}}, 1, 0, 0},
      {4, {-1, 0}, 5, {{1, 0, 2, 0}, {2, 3, -1, 0}}, 1, 2, 0},
      {5, {0, 3}, 8, {{1, 0, 2, 0}, {2, 3, -1, 0}, {3, 4, -1, 0}, {4, 5, 6, 1}}, 4, 2, 3},
      {8, {-1, 0}, 9, {{1, 0, 2, 0}, {2, 3, -1, 0}, {3, 4, -1, 0}, {4, 5, 6, 1}, {5, 7, -1, 2}},
       4, 5, 3},
  };
  return steps;
}

TEST(PairIndex, ModelNodesTokenByToken) {
  const auto in = kelp::test::Bytes("aaaabaaab");
  LiteralLz77 m;
  Begin(m, in);
  size_t step = 0;
  Parse(m, in, [&](int32_t at) {
    ASSERT_LT(step, AaaabaaabSteps().size());
    const IndexStep& s = AaaabaaabSteps()[step++];
    ASSERT_EQ(at, s.at);
    EXPECT_EQ(m.WndSize(), s.wndAfter) << "after the token at " << at;
    EXPECT_EQ(m.NodeCount(), s.nodes.size() + 1) << "after the token at " << at;
    for (const NodeState& n : s.nodes) {
      EXPECT_EQ(m.Node(n.k).wFirst, n.first) << "node " << n.k << " after " << at;
      if (n.last >= 0) {
        EXPECT_EQ(m.Node(n.k).wLast, n.last) << "node " << n.k << " after " << at;
      }
      EXPECT_EQ(m.Node(n.k).wNext, n.next) << "node " << n.k << " after " << at;
    }
    EXPECT_EQ(m.Head(Key('a', 'a')), s.aa) << "after " << at;
    EXPECT_EQ(m.Head(Key('a', 'b')), s.ab) << "after " << at;
    EXPECT_EQ(m.Head(Key('b', 'a')), s.ba) << "after " << at;
  });
  EXPECT_EQ(step, AaaabaaabSteps().size());
}

// The library is held to the same chains as the model: the same nodes, in
// the same order, with the same fields, after every token.
TEST(PairIndex, LibraryChainsTokenByToken) {
  const auto in = kelp::test::Bytes("aaaabaaab");
  LibraryIndex lib;
  Begin(lib, in);
  size_t step = 0;
  Parse(lib, in, [&](int32_t at) {
    const IndexStep& s = AaaabaaabSteps()[step++];
    EXPECT_EQ(lib.WndSize(), s.wndAfter);
    EXPECT_EQ(lib.NodeCount(), s.nodes.size() + 1);
    auto expected = [&](uint16_t head) {
      std::vector<ChainNode> chain;
      for (uint32_t k = head; k != 0;) {
        const NodeState* n = nullptr;
        for (const NodeState& x : s.nodes) n = x.k == k ? &x : n;
        chain.push_back({n->first, n->last});
        k = static_cast<uint32_t>(n->next);
      }
      return chain;
    };
    EXPECT_EQ(ChainOf(lib, Key('a', 'a')), expected(s.aa)) << "after " << at;
    EXPECT_EQ(ChainOf(lib, Key('a', 'b')), expected(s.ab)) << "after " << at;
    EXPECT_EQ(ChainOf(lib, Key('b', 'a')), expected(s.ba)) << "after " << at;
  });
}

// The search's rules on small inputs, in both implementations.
template <typename Codec>
class SearchRules : public ::testing::Test {};
using Implementations = ::testing::Types<LiteralLz77, LibraryIndex>;
TYPED_TEST_SUITE(SearchRules, Implementations);

TYPED_TEST(SearchRules, TokensOfSmallInputs) {
  struct Case {
    std::string in;
    std::vector<Found> tokens;
  };
  const Found lit{-1, 0};
  const std::vector<Case> cases = {
      // The newer of two equal matches wins.
      {"abXabYab", {lit, lit, lit, {0, 2}, lit, {3, 2}}},
      // The window's end caps the newer candidate at 3; the older gives 6.
      {"abcabcabcabc", {lit, lit, lit, {0, 3}, {0, 6}}},
      // One run node, measured at its first pair only.
      {"aaaaaaaaaa", {lit, lit, {0, 2}, {0, 4}, {0, 2}}},
      {"aaaabaaab", {lit, lit, {0, 2}, lit, {0, 3}, lit}},
      {"aaXaa", {lit, lit, lit, {0, 2}}},
      {"ab", {lit, lit}},
  };
  for (const Case& c : cases) {
    const auto in = kelp::test::Bytes(c.in);
    TypeParam codec;
    Begin(codec, in);
    EXPECT_EQ(Parse(codec, in), c.tokens) << c.in;
  }
}

TYPED_TEST(SearchRules, RunNodesPerStretch) {
  const auto in = kelp::test::Bytes("aaXaa");
  TypeParam codec;
  Begin(codec, in);
  codec.InsertPairs(5);
  EXPECT_EQ(ChainOf(codec, Key('a', 'a')), (std::vector<ChainNode>{{3, 3}, {0, 0}}));
  EXPECT_EQ(codec.NodeCount(), 5u);

  const auto ten = kelp::test::Bytes("aaaaaaaaaa");
  TypeParam runs;
  Begin(runs, ten);
  Parse(runs, ten);
  EXPECT_EQ(ChainOf(runs, Key('a', 'a')), (std::vector<ChainNode>{{0, 8}}));
}

TYPED_TEST(SearchRules, NoMatchBeforeTwoBytesOrAtTheLastByte) {
  std::mt19937_64 rng(7);
  const auto in = kelp::test::FewSymbols(rng, 300, 2);
  const auto len = static_cast<int32_t>(in.size());
  TypeParam codec;
  Begin(codec, in);
  int32_t pos = -7, mlen = -7;
  EXPECT_EQ(codec.FindMatch(in.data(), len, 0, &pos, &mlen), 0);
  codec.InsertPairs(1);
  EXPECT_EQ(codec.FindMatch(in.data(), len, 1, &pos, &mlen), 0);
  codec.InsertPairs(len - 2);
  EXPECT_EQ(codec.FindMatch(in.data(), len, len - 1, &pos, &mlen), 0);
  EXPECT_EQ(pos, -7);
  EXPECT_EQ(mlen, -7);
}

// "ab" repeated fills the pool to its last node: 65535 pairs, 65535 nodes.
TYPED_TEST(SearchRules, FullInputUsesEveryNode) {
  const auto in = kelp::test::Repeat("ab", 32768);
  TypeParam codec;
  Begin(codec, in);
  codec.InsertPairs(65536);
  EXPECT_EQ(codec.NodeCount(), 65536u);
  EXPECT_EQ(ChainOf(codec, Key('a', 'b')).size(), 32768u);
  EXPECT_EQ(ChainOf(codec, Key('b', 'a')).size(), 32767u);
  EXPECT_EQ(ChainOf(codec, Key('b', 'a')).back().first, 1);
}

// MatchLength's invariant check names its condition where it is compiled
// in (debug and sanitizer builds). A window emptied by ResetIndex leaves no
// room for two bytes.
TEST(MatchLengthDeathTest, AssertionNamesItsCondition) {
#ifndef KELP_LZ77_CHECKS_ON
  GTEST_SKIP() << "LZ77_ASSERT is not evaluated in release builds";
#endif
  const auto in = kelp::test::Bytes("abcdef");
  EXPECT_DEATH(
      {
        LibraryIndex lib;
        lib.Start(in.data(), 6);
        lib.MatchLength(in.data(), 6, 0, 0);
      },
      "Lz77: assertion failed: nSeekStart \\+ i <= srclen && offset \\+ i <= nWndSize");
}

}  // namespace
