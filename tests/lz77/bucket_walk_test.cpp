// The bucket walk's quick tests against the rule they stand for: a
// candidate that may beat bestLen agrees with the current position in its
// first three bytes and in the eight bytes that end at bestLen (the first
// bestLen + 1 while bestLen < 7). Every form must pass exactly the
// candidates that the rule passes, since the walks count the work of those
// they measure: the one-load test of a 64-bit machine, the two 4-byte
// halves of a 32-bit one (both built here, whatever the machine), and the
// SSE2 walk's groups of eight and four candidates; and the two walks
// against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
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
// A group of candidates is passed over from its newest down to the newest
// that passes the eight-byte part of the rule (the first three bytes are
// MayBeat's to test): in every order, with passing ones anywhere, none, or
// several; masked, and once bestLen reaches 7 unmasked.
TEST(BucketWalkQuickTest, GroupsPassOverOnlyTheNewestThatFail) {
  const Window w = MakeWindow();
  kelp::lz77::GroupTest test(w.current);
  std::mt19937_64 rng(5);
  for (int32_t best = 2; best <= kMostBest; ++best) {
    if (best > 2) test.Raise(best);
    const int32_t from = std::max(0, best - 7);
    const auto passes = [&](uint16_t offset) {
      return std::equal(w.current + from, w.current + best + 1, w.bytes.data() + offset + from);
    };
    const auto newestFailing = [&](const uint16_t* group, uint32_t n) {
      uint32_t failing = 0;
      while (failing < n && !passes(group[n - 1 - failing])) ++failing;
      return failing;
    };
    for (int k = 0; k < 2000; ++k) {
      uint16_t group[8];
      for (uint16_t& o : group) o = w.offsets[rng() % w.offsets.size()];
      ASSERT_EQ(test.NewestFailingOf<8>(w.bytes.data(), group), newestFailing(group, 8))
          << "eight, bestLen " << best << ", trial " << k;
      ASSERT_EQ(test.NewestFailingOf<4>(w.bytes.data(), group), newestFailing(group, 4))
          << "four, bestLen " << best << ", trial " << k;
      if (test.TakesAllEight()) {  // the unmasked forms
        ASSERT_EQ((test.NewestFailingOf<8, true>(w.bytes.data(), group)), newestFailing(group, 8))
            << "eight unmasked, bestLen " << best << ", trial " << k;
        ASSERT_EQ((test.NewestFailingOf<4, true>(w.bytes.data(), group)), newestFailing(group, 4))
            << "four unmasked, bestLen " << best << ", trial " << k;
      }
    }
  }
}

// The walks themselves on buckets of every size from empty to a few groups
// of eight, with every allowance from none to more than they need: the
// SSE2 walk gives what the plain walk gives, result and work alike, and
// the plain walk's result is the longest candidate, the newest among
// equals, whenever it has enough work.
TEST(BucketWalk, TheWalksAgreeOnEveryBucketSizeAndAllowance) {
  std::mt19937_64 rng(23);
  for (const auto& [symbols, kInput] : {std::pair{2, 40}, std::pair{4, 40}, std::pair{2, 9}}) {
    constexpr int32_t kWindow = 600, kFloor = 5;
    std::vector<uint8_t> bytes(kWindow + 40);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>('a' + rng() % static_cast<unsigned>(symbols));
    std::vector<uint16_t> positions(kFloor + 1 + 40);
    for (uint16_t& p : positions) p = static_cast<uint16_t>(rng() % kWindow);
    for (uint32_t size = 0; size <= 40; ++size) {
      kelp::lz77::BucketWalk walk{bytes.data(), bytes.data() + kWindow, kWindow, kInput,
                                  positions.data(), kFloor + size, kFloor, 0};
      // The longest, newest first, by the rule alone.
      int32_t wantLen = 2, wantPos = -1;
      for (uint32_t k = walk.newest; k != walk.floor; --k) {
        const int32_t o = positions[k];
        int32_t len = 0;
        while (len < std::min(kInput, kWindow - o) && bytes[static_cast<size_t>(o + len)] == walk.current[len]) ++len;
        if (len > wantLen) wantLen = len, wantPos = o;
      }
      for (uint32_t allowance = 0; allowance <= 45 * size + 1; ++allowance) {
        walk.allowance = allowance;
        int32_t plainLen = 2, plainPos = -1, sse2Len = 2, sse2Pos = -1;
        uint32_t plainSpent = 7, sse2Spent = 7;
        const bool plain = kelp::lz77::WalkBucketPlain(walk, plainLen, plainPos, plainSpent);
        const bool sse2 = kelp::lz77::WalkBucketSse2(walk, sse2Len, sse2Pos, sse2Spent);
        ASSERT_EQ(plain, sse2) << symbols << " symbols, bucket of " << size << ", allowance " << allowance;
        if (!plain) {
          ASSERT_LT(allowance, 45 * size + 1) << "the most work a bucket of " << size << " spends";
          continue;
        }
        ASSERT_EQ(plainSpent, sse2Spent) << symbols << " symbols, bucket of " << size << ", allowance " << allowance;
        ASSERT_EQ(plainLen, sse2Len) << symbols << " symbols, bucket of " << size << ", allowance " << allowance;
        ASSERT_EQ(plainPos, sse2Pos) << symbols << " symbols, bucket of " << size << ", allowance " << allowance;
        ASSERT_EQ(plainLen, wantLen) << symbols << " symbols, bucket of " << size;
        ASSERT_EQ(plainPos, wantPos) << symbols << " symbols, bucket of " << size;
      }
    }
  }
}
#endif

}  // namespace
