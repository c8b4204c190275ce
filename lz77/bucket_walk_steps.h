// The walk over one bucket, as a template that each file compiling a walk
// instantiates with its own quick test and its own count of equal bytes.
// Included by match_finder.cpp and bucket_walk_sse2.cpp only, after they
// define KELP_LZ77_WALK_TARGET to the instruction set their walk is
// compiled for (empty for the plain one). Everything here has internal
// linkage, so that no copy compiled for SSE2 can stand in for a plain one at
// link time.
#ifndef KELP_LZ77_BUCKET_WALK_STEPS_H
#define KELP_LZ77_BUCKET_WALK_STEPS_H

#ifndef KELP_LZ77_WALK_TARGET
#error "KELP_LZ77_WALK_TARGET names the walk's instruction set"
#endif

#include <algorithm>
#include <cstdint>

#include "common/compiler.h"
#include "common/memory_access.h"
#include "bucket_walk.h"

namespace kelp::lz77 {
namespace {

// The widest load that the machine compares in one register.
using MachineWord = std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>;

// Counts from `i` the bytes that agree at a and b, up to `limit`. A machine
// word a load, four loads a step while four words remain, then single
// loads, then bytes: no read reaches the limit. Kept out of line, where
// it leaves the walk's loop its registers.
struct EqualWords {
  KELP_NOINLINE KELP_LZ77_WALK_TARGET static int32_t Run(const uint8_t* a, const uint8_t* b, int32_t i, int32_t limit) {
    using W = MachineWord;
    constexpr int32_t w = sizeof(W);
    while (i + 4 * w <= limit) {
      const W d0 = LoadNative<W>(a + i) ^ LoadNative<W>(b + i);
      const W d1 = LoadNative<W>(a + i + w) ^ LoadNative<W>(b + i + w);
      const W d2 = LoadNative<W>(a + i + 2 * w) ^ LoadNative<W>(b + i + 2 * w);
      const W d3 = LoadNative<W>(a + i + 3 * w) ^ LoadNative<W>(b + i + 3 * w);
      if ((d0 | d1 | d2 | d3) != 0) {
        if (d0 != 0) return i + EqualBytes(d0);
        if (d1 != 0) return i + w + EqualBytes(d1);
        if (d2 != 0) return i + 2 * w + EqualBytes(d2);
        return i + 3 * w + EqualBytes(d3);
      }
      i += 4 * w;
    }
    while (i + w <= limit) {
      const W d = LoadNative<W>(a + i) ^ LoadNative<W>(b + i);
      if (d != 0) return i + EqualBytes(d);
      i += w;
    }
    while (i < limit && a[i] == b[i]) ++i;
    return i;
  }
};

// Where the quick test for bestLen starts and how many bytes from there it
// takes; every form of the test takes the same ones.
struct TestedBytes {
  int32_t from;
  int32_t count;
};
KELP_LZ77_WALK_TARGET inline TestedBytes BytesTested(int32_t bestLen) {
  return bestLen >= 7 ? TestedBytes{bestLen - 7, 8} : TestedBytes{0, bestLen + 1};
}

// The quick test of a candidate while at least eight bytes of input remain:
// a longer match agrees in every byte up to and including the one at
// bestLen, so the test takes the eight bytes that end there, or the first
// bestLen + 1 under a mask while bestLen is short. Every load stays in the
// input (offset + 8 <= nSeekStart + 6 < srclen), and the bytes it tests lie
// in the window once the cap test has passed. Beyond 7, the first three
// bytes, which a bucket shares with other triples, are tested after the
// eight.
//
// A 64-bit machine tests the eight in one load. A 32-bit one tests them as
// two 4-byte halves (`halves`), the half that holds the byte at bestLen
// first (most candidates differ there), so that no value it keeps needs
// two registers; it passes the same candidates.
template <bool halves>
class WordTestOf {
 public:
  static constexpr bool kGroups = false;
  static constexpr bool kHalves = halves;

  KELP_LZ77_WALK_TARGET explicit WordTestOf(const uint8_t* current) : current_(current) {
    if constexpr (kHalves) {
      startMask_ = PrefixMask32(3);
      startWant_ = Load32(current_) & startMask_;
    }
    Raise(2);
  }

  KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE bool MayBeat(const uint8_t* candidate) const {
    if constexpr (kHalves) {
      if ((Load32(candidate + firstAt_) & firstMask_) != firstWant_) return false;
      if ((Load32(candidate + secondAt_) & secondMask_) != secondWant_) return false;
      return from_ == 0 || ((Load32(candidate) ^ startWant_) & startMask_) == 0;
    } else {
      if ((Load64(candidate + from_) & mask_) != want_) return false;
      return from_ == 0 || ((Load64(candidate) ^ Load64(current_)) & PrefixMask(3)) == 0;
    }
  }

  // Where the tested bytes start, and on a 64-bit machine their mask and
  // wanted value, for the SSE2 walk's test of several candidates at once.
  int32_t From() const { return from_; }
  uint64_t Mask() const { return mask_; }
  uint64_t Want() const { return want_; }

  KELP_LZ77_WALK_TARGET void Raise(int32_t bestLen) {
    const TestedBytes bytes = BytesTested(bestLen);
    from_ = bytes.from;
    const int32_t tested = bytes.count;
    if constexpr (kHalves) {
      // Each half from 4-byte loads: a 64-bit value here would take two
      // registers, and the SSE2 walk's vector load of the same bytes
      // would be made from it through the stack.
      const int32_t first = tested > 4 ? 4 : 0;  // where the half that holds the byte at bestLen starts
      const int32_t second = 4 - first;
      firstAt_ = from_ + first;
      firstMask_ = PrefixMask32(std::clamp(tested - first, 0, 4));
      firstWant_ = Load32(current_ + firstAt_) & firstMask_;
      secondAt_ = from_ + second;
      secondMask_ = PrefixMask32(std::clamp(tested - second, 0, 4));
      secondWant_ = Load32(current_ + secondAt_) & secondMask_;
    } else {
      mask_ = PrefixMask(tested);
      want_ = Load64(current_ + from_) & mask_;
    }
  }

 private:
  const uint8_t* current_;
  int32_t from_ = 0;
  uint64_t mask_ = 0;
  uint64_t want_ = 0;
  // On a 32-bit machine, the halves.
  int32_t firstAt_ = 0, secondAt_ = 0;
  uint32_t firstMask_ = 0, firstWant_ = 0, secondMask_ = 0, secondWant_ = 0;
  uint32_t startMask_ = 0, startWant_ = 0;
};

// The machine's own.
using WordTest = WordTestOf<(sizeof(MachineWord) < 8)>;

// What k must be above for the four candidates k - 3 .. k all to lie above
// the floor and within the allowance (testing candidate k counts
// b.newest - k, which must stay below it): one compare a group; for eight,
// four more.
KELP_LZ77_WALK_TARGET inline uint32_t GroupsAbove(const BucketWalk& b, uint32_t allowance) {
  return (allowance < b.newest - b.floor ? b.newest - allowance : b.floor) + 3;
}

// Groups of eight on x86-64. With the eight general registers of 32-bit
// x86 their loop keeps the bucket's pointers on the stack, and groups of
// four only measured faster there.
inline constexpr bool kGroupsOfEight = sizeof(void*) >= 8;

// From candidate k, which must lie above groupsAbove (GroupsAbove), the
// candidate that the walk tests next: the newest from k down that passes
// the eight-byte part of the quick test, or the first below the groups
// tested, all of which fail it. `full`: whether the test takes all eight
// bytes, unmasked.
template <bool full, class QuickTest>
KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE inline uint32_t PassOverGroups(const BucketWalk& b, const QuickTest& test,
                                                                        uint32_t k, uint32_t groupsAbove) {
  uint32_t failing = test.template NewestFailingOf<4, full>(b.window, b.positions + (k - 3));
  k -= failing;
  if (failing < 4) return k;
  if constexpr (kGroupsOfEight) {
    while (k > groupsAbove + 4) {
      failing = test.template NewestFailingOf<8, full>(b.window, b.positions + (k - 7));
      k -= failing;
      if (failing < 8) return k;
    }
    if (k > groupsAbove) k -= test.template NewestFailingOf<4, full>(b.window, b.positions + (k - 3));
  } else {
    while (k > groupsAbove) {
      failing = test.template NewestFailingOf<4, full>(b.window, b.positions + (k - 3));
      k -= failing;
      if (failing < 4) return k;
    }
  }
  return k;
}

// Walks the bucket's candidates newest first and improves (bestLen, bestPos)
// with each strictly longer one. A candidate capped by the window's end at
// bestLen or less, or failing the quick test, is passed over; the others
// are measured in full. Each candidate tested costs one unit of the
// allowance, each one measured kMeasureCost more and one per
// kBytesPerCandidate bytes compared. Adds the work spent to `spent` and
// returns true, or returns false once the work would reach the allowance.
template <class QuickTest, class Equal>
KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE inline bool WalkBucket(const BucketWalk& b, QuickTest test,
                                                                 int32_t& bestLen, int32_t& bestPos,
                                                                 uint32_t& spent) {
  uint32_t allowance = b.allowance;
  uint32_t measuredWork = 0;
  int32_t len = bestLen;
  int32_t pos = bestPos;
  uint32_t k = b.newest;
  uint32_t groupsAbove = GroupsAbove(b, allowance);
  for (; k != b.floor; --k) {
    if constexpr (QuickTest::kGroups) {
      // The candidates newer than the newest that passes the eight-byte
      // part of the quick test are passed over at once, while the bucket
      // and the allowance hold the whole group: four first, as the newest
      // candidates of real data pass often, then eight at a time, then
      // four (four at a time on 32-bit x86); the one that passes is then
      // tested as any other.
      if (k > groupsAbove) {
        k = test.TakesAllEight() ? PassOverGroups<true>(b, test, k, groupsAbove)
                                 : PassOverGroups<false>(b, test, k, groupsAbove);
      }
      if (k == b.floor) break;
    }
    if (b.newest - k >= allowance) return false;
    const int32_t offset = b.positions[k];
    if (b.windowSize - offset <= len) continue;  // capped by the window's end
    if (!test.MayBeat(b.window + offset)) continue;
    const int32_t candidateLen =
        Equal::Run(b.window + offset, b.current, 2, std::min(b.inputLeft, b.windowSize - offset));
    const uint32_t measured = kMeasureCost + static_cast<uint32_t>(candidateLen) / kBytesPerCandidate;
    if (measured >= allowance) return false;
    allowance -= measured;
    measuredWork += measured;
    groupsAbove = GroupsAbove(b, allowance);
    if (candidateLen > len) {
      len = candidateLen;
      pos = offset;
      if (len >= b.inputLeft) break;  // nothing later can beat it
      test.Raise(len);
    }
  }
  bestLen = len;
  bestPos = pos;
  spent += measuredWork + (b.newest - k);
  return true;
}

}  // namespace
}  // namespace kelp::lz77

#endif  // KELP_LZ77_BUCKET_WALK_STEPS_H
