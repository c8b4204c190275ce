// The library's match search against the literal model: the same result at
// every position, the same chains, and the same stream byte for byte, over
// inputs whose searches differ most and over inputs made to crowd the
// search's hash buckets, along every search path (each search alone, moves
// from one to the other, and the move the work decides).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lz77/triple_tables.h"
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
    const kelp::test::ForcedWalk walk(path.walk);
    const kelp::test::ForcedSuffixPath suffix(path.suffix);
    auto lib = std::make_unique<LibraryIndex>();
    kelp::test::SetPath(*lib, path);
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

// Where the automatic path went: whether it moved to the suffix array, and
// the length of the deep keys it took (0 for none).
struct Went {
  bool moved;
  int32_t deepBytes;
  bool operator==(const Went&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Went& w) {
  return os << (w.moved ? "moved" : "kept the buckets") << ", deep keys of " << w.deepBytes;
}

// Both compress into buffers of zeros and of 0xFF bytes: same result, and
// the same bytes in all len + 6 of them, along every search path. Returns
// where the automatic path went.
Went CompareStreams(const Named& in) {
  const auto len = static_cast<int32_t>(in.data.size());
  auto model = std::make_unique<LiteralLz77>();
  auto lib = std::make_unique<PathCodec>();
  std::vector<uint8_t> want[2];
  int32_t result[2];
  for (int f = 0; f < 2; ++f) {
    want[f].assign(in.data.size() + 6, f ? 0xFF : 0x00);
    result[f] = model->Compress(in.data.data(), len, want[f].data());
  }
  // The work that the bucket search alone spent, and whether the automatic
  // path moved, on each walk: the walks count the same work, so they move
  // alike.
  std::optional<uint32_t> workOn[kelp::lz77::kBucketWalkPathCount];
  std::optional<Went> movedOn[kelp::lz77::kBucketWalkPathCount];
  for (const SearchPath& path : SearchPaths(len)) {
    const kelp::test::ForcedWalk walk(path.walk);
    const kelp::test::ForcedSuffixPath suffix(path.suffix);
    kelp::test::SetPath(*lib, path);
    for (int f = 0; f < 2; ++f) {
      std::vector<uint8_t> got(in.data.size() + 6, f ? 0xFF : 0x00);
      const int32_t r = lib->Compress(in.data.data(), len, got.data());
      EXPECT_EQ(r, result[f]) << in << ", " << path.name;
      EXPECT_TRUE(got == want[f]) << in << ", " << path.name << ": streams differ";
      const auto w = static_cast<int>(path.walk);
      const bool byWork = path.deepAt == PathCodec::kDeepByWork;
      if (path.switchAt == PathCodec::kByWork && byWork) movedOn[w] = Went{lib->UsedSuffixArray(), lib->DeepKeyBytes()};
      if (path.switchAt == kelp::test::kNeverSwitch && byWork) workOn[w] = lib->BucketWork();
    }
  }
  const Went moved = movedOn[static_cast<int>(kelp::test::FastestWalk())].value_or(Went{false, 0});
  for (int w = 1; w < kelp::lz77::kBucketWalkPathCount; ++w) {
    if (!workOn[w].has_value() || !workOn[0].has_value()) continue;
    EXPECT_EQ(*workOn[w], *workOn[0]) << in << ": the walks count different work";
    EXPECT_EQ(movedOn[w], movedOn[0]) << in << ": the walks move to the suffix array or take deep tables differently";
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
  // Short blocks of a few noisy copies: most neighbours in the suffix
  // array share 16 to 40 bytes, which takes the prefix lengths past their
  // allowance and to their widest compares.
  for (int k = 0; k < 100; ++k) {
    const size_t n = 200 + rng() % 1900;
    const size_t copies = 2 + rng() % 6;
    const int noise = 17 + static_cast<int>(rng() % 20);
    CompareStreams({std::to_string(copies) + " copies, one byte in " + std::to_string(noise) + " changed",
                    kelp::test::Periodic(rng, n, n / copies + 1, noise)});
  }
  // Where the automatic path goes. The bucket search on ab repeated would
  // cost several times what the suffix array costs: it runs out of work,
  // drops a search half done and moves there; its deep buckets would hold
  // the same nodes, so it takes none. On few symbols the deep tables take
  // the bucket search below the line, each with the longest key that most
  // searches reach: the fewer the symbols, the longer.
  std::mt19937_64 rng2(3), rng3(4);
  std::vector<uint8_t> copied = kelp::test::FewSymbols(rng3, 65536, 4);
  std::copy(copied.begin(), copied.begin() + 25000, copied.end() - 25000);
  const struct {
    Named in;
    Went went;
  } paths[] = {{{"ab x 32768", kelp::test::Repeat("ab", 32768)}, {true, 0}},
               {{"2 symbols, 65536", kelp::test::FewSymbols(rng2, 65536, 2)}, {false, 8}},
               {{"3 symbols, 65536", kelp::test::FewSymbols(rng2, 65536, 3)}, {false, 8}},
               {{"4 symbols, 65536", kelp::test::FewSymbols(rng2, 65536, 4)}, {false, 6}},
               {{"5 symbols, 65536", kelp::test::FewSymbols(rng2, 65536, 5)}, {false, 5}},
               {{"4 symbols, its first 25000 bytes again at the end", copied}, {false, 6}}};
  for (const auto& p : paths) EXPECT_EQ(CompareStreams(p.in), p.went) << p.in;
  // Shapes where the suffix array search must pick one of many candidates:
  // equal lengths, candidates in the run that holds the position, later
  // positions sharing more than earlier ones.
  std::mt19937_64 rng4(5);
  for (size_t n : {4096, 65536}) {
    CompareStreams({"tied copies of 9 bytes", kelp::test::TiedCopies(rng4, n, 9, 3)});
    CompareStreams({"tied copies of 3 bytes", kelp::test::TiedCopies(rng4, n, 3, 2)});
    CompareStreams({"runs of a period of 5", kelp::test::RunsOfAPeriod(rng4, n, 5)});
    CompareStreams({"later copies share more", kelp::test::LaterSharesMore(rng4, n)});
  }
  CompareStreams({"abc x 21845", kelp::test::Repeat("abc", 21845)});
  CompareStreams({"zeros 65536", std::vector<uint8_t>(65536, 0)});
  CompareStreams({"aab x 21845", kelp::test::Repeat("aab", 21845)});
}

// One object through inputs that grow and shrink, so that each call starts
// from the tables of a larger or a smaller input than its own: nothing that
// an earlier call left may change a stream.
TEST(MatchDifferential, OneObjectThroughLargeAndSmallInputs) {
  auto lib = std::make_unique<PathCodec>();
  auto model = std::make_unique<LiteralLz77>();
  uint64_t seed = 5000;
  for (size_t n : {65536, 100, 8193, 8192, 8191, 65535, 3000, 5, 20000, 4096}) {
    std::mt19937_64 rng(seed++);
    for (const Named& in : {Named{"text", kelp::test::TextLike(rng, n)},
                            Named{"period 50, noisy", kelp::test::Periodic(rng, n, 50, 40)},
                            Named{"random", kelp::test::RandomBytes(rng, n)}}) {
      const auto len = static_cast<int32_t>(n);
      std::vector<uint8_t> want(n + 6, 0), got(n + 6, 0);
      const int32_t result = model->Compress(in.data.data(), len, want.data());
      EXPECT_EQ(lib->Compress(in.data.data(), len, got.data()), result) << in;
      EXPECT_TRUE(got == want) << in << ": streams differ";
    }
  }
}

using Triple = std::array<uint8_t, 3>;

uint32_t BucketOf(const Triple& t) { return kelp::lz77::TripleBucket(t.data(), 0); }

// Triples that the search's own hash puts into one bucket, at most `most`
// of them, all ending in the same `shared` (0..2) bytes: a candidate of the
// bucket that agrees with the current triple in its last bytes but not its
// first is the one a search must not take. Empty when the hash has no such
// group.
std::vector<Triple> CollidingTriples(int shared, size_t most, std::mt19937_64& rng) {
  std::vector<Triple> group;
  if (shared == 2) {
    // Some (b1, b2) whose 256 triples hold two of one bucket: seen[bucket]
    // holds the tail that last used it and the first byte that did.
    std::vector<std::pair<uint32_t, uint32_t>> seen(65536, {~uint32_t{0}, 0});
    const auto start = static_cast<uint32_t>(rng());
    for (uint32_t k = 0; k < 65536 && group.empty(); ++k) {
      const uint32_t tail = (start + k) & 0xFFFF;
      const auto b1 = static_cast<uint8_t>(tail >> 8), b2 = static_cast<uint8_t>(tail);
      for (uint32_t b0 = 0; b0 < 256; ++b0) {
        const Triple t{static_cast<uint8_t>(b0), b1, b2};
        auto& [owner, firstByte] = seen[BucketOf(t)];
        if (owner != tail) {
          owner = tail;
          firstByte = b0;
        } else if (group.empty()) {
          group = {{static_cast<uint8_t>(firstByte), b1, b2}, t};
        } else if (group.size() < most && BucketOf(t) == BucketOf(group[0])) {
          group.push_back(t);
        }
      }
    }
    return group;
  }
  if (shared == 1) {
    // The fullest bucket among the 65536 triples that end in one byte.
    const auto last = static_cast<uint8_t>(rng());
    std::vector<uint32_t> count(65536, 0);
    for (uint32_t head = 0; head < 65536; ++head) {
      ++count[BucketOf({static_cast<uint8_t>(head >> 8), static_cast<uint8_t>(head), last})];
    }
    const auto fullest =
        static_cast<uint32_t>(std::max_element(count.begin(), count.end()) - count.begin());
    if (count[fullest] < 2) return group;
    for (uint32_t head = 0; head < 65536 && group.size() < most; ++head) {
      const Triple t{static_cast<uint8_t>(head >> 8), static_cast<uint8_t>(head), last};
      if (BucketOf(t) == fullest) group.push_back(t);
    }
    return group;
  }
  // Any triples of one random triple's bucket.
  const auto first = static_cast<uint32_t>(rng()) & 0xFFFFFF;
  const uint32_t bucket =
      BucketOf({static_cast<uint8_t>(first >> 16), static_cast<uint8_t>(first >> 8),
                static_cast<uint8_t>(first)});
  for (uint32_t k = 0; k < (1u << 24) && group.size() < most; ++k) {
    const uint32_t v = (first + k) & 0xFFFFFF;
    const Triple t{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v)};
    if (BucketOf(t) == bucket) group.push_back(t);
  }
  return group;
}

// Segments of a colliding triple, a prefix of one shared suffix and a random
// byte: every segment start searches a bucket whose older candidates agree
// with it beyond the triple, by short and by long stretches, in any order.
std::vector<uint8_t> CollidingSegments(const std::vector<Triple>& group, size_t n,
                                       std::mt19937_64& rng) {
  const std::vector<uint8_t> suffix = kelp::test::RandomBytes(rng, 320);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    const Triple& t = group[rng() % group.size()];
    v.insert(v.end(), t.begin(), t.end());
    const size_t len = rng() % 4 == 0 ? rng() % suffix.size() : rng() % 16;
    v.insert(v.end(), suffix.begin(), suffix.begin() + static_cast<std::ptrdiff_t>(len));
    v.push_back(static_cast<uint8_t>(rng()));
  }
  v.resize(n);
  return v;
}

TEST(MatchDifferential, CandidatesOfACrowdedBucket) {
  std::mt19937_64 rng(7);
  int groups = 0;
  for (int shared : {2, 1, 0}) {
    for (size_t most : {2, 3, 8}) {
      const std::vector<Triple> group = CollidingTriples(shared, most, rng);
      if (group.size() < 2) continue;
      ++groups;
      const std::string kind = "bucket of " + std::to_string(group.size()) + " triples sharing " +
                               std::to_string(shared) + " bytes";
      for (size_t n : {600, 5000}) {
        const Named in{kind, CollidingSegments(group, n, rng)};
        ComparePositionByPosition(in, SearchPaths(static_cast<int32_t>(n)));
        CompareStreams(in);
      }
      CompareStreams({kind, CollidingSegments(group, 16384, rng)});
    }
  }
  // Every hash of three bytes into 65536 buckets has colliding triples.
  EXPECT_GE(groups, 3);
}

}  // namespace
