// The library's match search against the literal model: the same result at
// every position, the same chains, and the same stream byte for byte, over
// inputs whose searches differ most, along every search path (each search
// alone, moves from one to the other, and the move the work decides).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/test_data.h"
#include "tests/lz77/index_probe.h"
#include "tests/lz77/literal_model.h"
#include "tests/lz77/sample_inputs.h"
#include "tests/lz77/search_paths.h"

namespace {

using kelp::test::ChainOf;
using kelp::test::LibraryIndex;
using kelp::test::LiteralLz77;
using kelp::test::PathCodec;
using kelp::test::SearchPath;
using kelp::test::SearchPaths;

struct Named {
  std::string kind;
  std::vector<uint8_t> data;
};

std::ostream& operator<<(std::ostream& os, const Named& in) {
  return os << in.kind << " (" << in.data.size() << " bytes)";
}

std::vector<Named> Inputs(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  return {
      {"random", kelp::test::RandomBytes(rng, n)},
      {"2 symbols", kelp::test::FewSymbols(rng, n, 2)},
      {"3 symbols", kelp::test::FewSymbols(rng, n, 3)},
      {"4 symbols", kelp::test::FewSymbols(rng, n, 4)},
      {"text", kelp::test::TextLike(rng, n)},
      {"short runs", kelp::test::Runs(rng, n, 4)},
      {"long runs", kelp::test::Runs(rng, n, 300)},
      {"period 7", kelp::test::Periodic(rng, n, 7, 0)},
      {"period 50, noisy", kelp::test::Periodic(rng, n, 50, 40)},
      {"period 1000, noisy", kelp::test::Periodic(rng, n, 1000, 500)},
  };
}

struct Search {
  int32_t found, pos, len;
  bool operator==(const Search&) const = default;
};

// The search at every position of the input, stepping one byte at a time.
template <typename Codec>
std::vector<Search> SearchEveryPosition(Codec& codec, const std::vector<uint8_t>& in) {
  const auto len = static_cast<int32_t>(in.size());
  std::vector<Search> out;
  for (int32_t i = 0; i < len; ++i) {
    Search s{0, -1, -1};
    s.found = codec.FindMatch(in.data(), len, i, &s.pos, &s.len);
    out.push_back(s);
    codec.InsertPairs(1);
  }
  return out;
}

// Steps the model and the library along each path through every position of
// the input, one byte at a time, and compares each search; then compares
// the chains of every key present.
void ComparePositionByPosition(const Named& in, const std::vector<SearchPath>& paths) {
  const auto len = static_cast<int32_t>(in.data.size());
  auto model = std::make_unique<LiteralLz77>();
  model->Start(in.data.data());
  const std::vector<Search> want = SearchEveryPosition(*model, in.data);
  for (const SearchPath& path : paths) {
    auto lib = std::make_unique<LibraryIndex>();
    lib->SwitchAt(path.switchAt);
    lib->Start(in.data.data(), len);
    const std::vector<Search> got = SearchEveryPosition(*lib, in.data);
    for (int32_t i = 0; i < len; ++i) {
      ASSERT_EQ(got[i], want[i]) << in << ", " << path.name << ", at " << i << ": found "
                                 << got[i].found << " (" << got[i].pos << ", " << got[i].len
                                 << "), want " << want[i].found << " (" << want[i].pos << ", "
                                 << want[i].len << ")";
    }
    ASSERT_EQ(lib->NodeCount(), model->NodeCount()) << in;
    for (int32_t p = 0; p + 1 < len; ++p) {
      const uint32_t key = uint32_t{in.data[p]} << 8 | in.data[p + 1];
      ASSERT_EQ(ChainOf(*lib, key), ChainOf(*model, key)) << in << ", key " << key;
    }
  }
}

// Both compress into buffers of zeros and of 0xFF bytes: same result, and
// the same bytes in all len + 6 of them, along every search path. Returns
// whether the automatic path moved to the suffix array.
bool CompareStreams(const Named& in) {
  const auto len = static_cast<int32_t>(in.data.size());
  auto model = std::make_unique<LiteralLz77>();
  auto lib = std::make_unique<PathCodec>();
  std::vector<uint8_t> want[2];
  int32_t result[2];
  for (int f = 0; f < 2; ++f) {
    want[f].assign(in.data.size() + 6, f ? 0xFF : 0x00);
    result[f] = model->Compress(in.data.data(), len, want[f].data());
  }
  bool moved = false;
  for (const SearchPath& path : SearchPaths(len)) {
    lib->SwitchAt(path.switchAt);
    for (int f = 0; f < 2; ++f) {
      std::vector<uint8_t> got(in.data.size() + 6, f ? 0xFF : 0x00);
      const int32_t r = lib->Compress(in.data.data(), len, got.data());
      EXPECT_EQ(r, result[f]) << in << ", " << path.name;
      EXPECT_TRUE(got == want[f]) << in << ", " << path.name << ": streams differ";
      if (path.switchAt == PathCodec::kByWork) moved = lib->UsedSuffixArray();
    }
  }
  return moved;
}

TEST(MatchDifferential, EveryPositionOfSmallInputs) {
  uint64_t seed = 1;
  for (size_t n : {2, 3, 5, 17, 64, 255, 1000, 4096}) {
    for (const Named& in : Inputs(n, seed++)) {
      ComparePositionByPosition(in, SearchPaths(static_cast<int32_t>(n)));
    }
  }
}

TEST(MatchDifferential, EveryPositionOfFullInputs) {
  // The model's search is quadratic on dense inputs; those kinds are held to
  // equal streams at these sizes below, and to every position at 16384 (a
  // period of 7 at 4096 above).
  uint64_t seed = 100;
  for (size_t n : {16384, 65535, 65536}) {
    for (const Named& in : Inputs(n, seed++)) {
      const bool sparse = in.kind == "random" || in.kind == "text" || in.kind == "long runs" ||
                          in.kind == "period 1000, noisy";
      if ((n > 16384 && !sparse) || in.kind == "period 7") continue;
      ComparePositionByPosition(in, {{"buckets only", kelp::test::kNeverSwitch},
                                     {"suffix array only", 0}});
    }
  }
}

TEST(MatchDifferential, StreamsOfManyInputs) {
  uint64_t seed = 1000;
  for (size_t n : {1, 4, 9, 33, 100, 257, 1024, 3000, 10000, 32769, 65535, 65536}) {
    for (const Named& in : Inputs(n, seed++)) CompareStreams(in);
  }
  std::mt19937_64 rng(99);
  for (int k = 0; k < 300; ++k) {
    const size_t n = 1 + rng() % 2000;
    for (const Named& in : Inputs(n, rng())) CompareStreams(in);
  }
  // These two make the bucket search run out of work: the automatic path
  // drops a search half done and moves there.
  EXPECT_TRUE(CompareStreams({"ab x 32768", kelp::test::Repeat("ab", 32768)}));
  std::mt19937_64 rng2(3);
  EXPECT_TRUE(CompareStreams({"2 symbols, 65536", kelp::test::FewSymbols(rng2, 65536, 2)}));
  CompareStreams({"abc x 21845", kelp::test::Repeat("abc", 21845)});
  CompareStreams({"zeros 65536", std::vector<uint8_t>(65536, 0)});
  CompareStreams({"aab x 21845", kelp::test::Repeat("aab", 21845)});
}

}  // namespace
