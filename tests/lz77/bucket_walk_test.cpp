// The bucket walk's quick tests against the rule they stand for: a
// candidate that may beat bestLen agrees with the current position in its
// first three bytes and in the eight bytes that end at bestLen (the first
// bestLen + 1 while bestLen < 7). Every form must pass exactly the
// candidates that the rule passes, since the walks count the work of those
// they measure: the one-load test of a 64-bit machine, the two 4-byte
// halves of a 32-bit one (both built here, whatever the machine), and the
// SSE2 walk's four candidates at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#define KELP_LZ77_WALK_TARGET
#include "lz77/bucket_walk_steps.h"
#if defined(KELP_LZ77_SSE2_WALK) && defined(__SSE2__)
#include "lz77/bucket_walk_sse2.h"
#endif

namespace {

constexpr int32_t kMostBest = 24;

bool RulePasses(const uint8_t* candidate, const uint8_t* current, int32_t bestLen) {
  for (int32_t i = 0; i < 3; ++i) {
    if (candidate[i] != current[i]) return false;
  }
  for (int32_t i = std::max(0, bestLen - 7); i <= bestLen; ++i) {
    if (candidate[i] != current[i]) return false;
  }
  return true;
}

// Candidates that differ from the current bytes in one byte (each place,
// each bestLen), or in random places over two symbols, side by side in one
// window: a copy of the current bytes first, so that some agree in all.
struct Window {
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> offsets;
  const uint8_t* current;
};

Window MakeWindow() {
  constexpr int32_t kSpan = kMostBest + 8;
  std::mt19937_64 rng(17);
  std::vector<uint8_t> current(kSpan);
  for (uint8_t& b : current) b = static_cast<uint8_t>('a' + rng() % 2);
  Window w;
  const auto add = [&](std::vector<uint8_t> c) {
    w.offsets.push_back(static_cast<uint16_t>(w.bytes.size()));
    w.bytes.insert(w.bytes.end(), c.begin(), c.end());
  };
  add(current);
  for (int32_t at = 0; at < kSpan; ++at) {
    for (uint8_t flip : {0x01, 0x80}) {
      std::vector<uint8_t> c = current;
      c[static_cast<size_t>(at)] ^= flip;
      add(c);
    }
  }
  for (int k = 0; k < 400; ++k) {
    std::vector<uint8_t> c = current;
    for (int32_t at = 0; at < kSpan; ++at) {
      if (rng() % 8 == 0) c[static_cast<size_t>(at)] = static_cast<uint8_t>('a' + rng() % 2);
    }
    add(c);
  }
  w.bytes.insert(w.bytes.end(), current.begin(), current.end());  // the current position last
  w.current = w.bytes.data() + w.bytes.size() - kSpan;
  return w;
}

template <class Test>
void CheckOneAtATime(const char* name) {
  const Window w = MakeWindow();
  Test test(w.current);
  for (int32_t best = 2; best <= kMostBest; ++best) {
    if (best > 2) test.Raise(best);
    for (uint16_t offset : w.offsets) {
      const uint8_t* candidate = w.bytes.data() + offset;
      ASSERT_EQ(test.MayBeat(candidate), RulePasses(candidate, w.current, best))
          << name << ", bestLen " << best << ", candidate at " << offset;
    }
  }
}

TEST(BucketWalkQuickTest, PassesWhatTheRulePassesInEveryForm) {
  CheckOneAtATime<kelp::lz77::WordTestOf<false>>("one 8-byte load");
  CheckOneAtATime<kelp::lz77::WordTestOf<true>>("two 4-byte halves");
}

#if defined(KELP_LZ77_SSE2_WALK) && defined(__SSE2__)
// Four candidates at a time pass over a group only when none of the four
// passes the eight-byte part of the rule (the first three bytes are
// MayBeat's to test), in every order and with the passing one anywhere.
TEST(BucketWalkQuickTest, FourAtATimePassOverOnlyGroupsThatAllFail) {
  const Window w = MakeWindow();
  kelp::lz77::GroupTest test(w.current);
  std::mt19937_64 rng(5);
  for (int32_t best = 2; best <= kMostBest; ++best) {
    if (best > 2) test.Raise(best);
    const int32_t from = std::max(0, best - 7);
    const auto passes = [&](uint16_t offset) {
      return std::equal(w.current + from, w.current + best + 1, w.bytes.data() + offset + from);
    };
    for (int k = 0; k < 2000; ++k) {
      uint16_t four[4];
      for (uint16_t& o : four) o = w.offsets[rng() % w.offsets.size()];
      const bool none = std::none_of(four, four + 4, passes);
      ASSERT_EQ(test.NoneOfFour(w.bytes.data(), four), none)
          << "bestLen " << best << ", candidates at " << four[0] << " " << four[1] << " " << four[2]
          << " " << four[3];
    }
  }
}
#endif

}  // namespace
