// The library's match search against the literal model: the same result at
// every position, the same chains, and the same stream byte for byte, over
// inputs whose searches differ most.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/test_data.h"
#include "tests/lz77/index_probe.h"
#include "tests/lz77/literal_model.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::test::ChainOf;
using kelp::test::LibraryIndex;
using kelp::test::LiteralLz77;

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

// Steps both through every position of the input, one byte at a time, and
// compares each search; then compares the chains of every key present.
void ComparePositionByPosition(const Named& in) {
  const auto len = static_cast<int32_t>(in.data.size());
  auto model = std::make_unique<LiteralLz77>();
  auto lib = std::make_unique<LibraryIndex>();
  model->Start(in.data.data());
  lib->Start(in.data.data(), len);
  for (int32_t i = 0; i < len; ++i) {
    int32_t mp = -1, ml = -1, lp = -1, ll = -1;
    const int32_t mf = model->FindMatch(in.data.data(), len, i, &mp, &ml);
    const int32_t lf = lib->FindMatch(in.data.data(), len, i, &lp, &ll);
    ASSERT_EQ(lf, mf) << in << " at " << i;
    ASSERT_EQ(lp, mp) << in << " at " << i;
    ASSERT_EQ(ll, ml) << in << " at " << i;
    model->InsertPairs(1);
    lib->InsertPairs(1);
  }
  ASSERT_EQ(lib->NodeCount(), model->NodeCount()) << in;
  for (int32_t p = 0; p + 1 < len; ++p) {
    const uint32_t key = uint32_t{in.data[p]} << 8 | in.data[p + 1];
    ASSERT_EQ(ChainOf(*lib, key), ChainOf(*model, key)) << in << ", key " << key;
  }
}

// Both compress into buffers of zeros and of 0xFF bytes: same result, and
// the same bytes in all len + 6 of them.
void CompareStreams(const Named& in) {
  const auto len = static_cast<int32_t>(in.data.size());
  auto model = std::make_unique<LiteralLz77>();
  auto lib = std::make_unique<CCompressLZ77>();
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    std::vector<uint8_t> a(in.data.size() + 6, fill), b(in.data.size() + 6, fill);
    const int32_t ra = model->Compress(in.data.data(), len, a.data());
    const int32_t rb = lib->Compress(in.data.data(), len, b.data());
    ASSERT_EQ(rb, ra) << in;
    ASSERT_TRUE(a == b) << in << ": streams differ";
  }
}

TEST(MatchDifferential, EveryPositionOfSmallInputs) {
  uint64_t seed = 1;
  for (size_t n : {2, 3, 5, 17, 64, 255, 1000, 4096}) {
    for (const Named& in : Inputs(n, seed++)) ComparePositionByPosition(in);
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
      ComparePositionByPosition(in);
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
  CompareStreams({"ab x 32768", kelp::test::Repeat("ab", 32768)});
  CompareStreams({"abc x 21845", kelp::test::Repeat("abc", 21845)});
  CompareStreams({"zeros 65536", std::vector<uint8_t>(65536, 0)});
  CompareStreams({"aab x 21845", kelp::test::Repeat("aab", 21845)});
}

}  // namespace
