// The match search: every node of the current pair's chain is a candidate,
// measured at its wFirst only; the longest wins, and among equally long ones
// the newest (the first in chain order).
//
// The search gives exactly that result while measuring few candidates in
// full. A candidate replaces the best only when it is strictly longer, so one
// whose cap (end of input, end of window) is no more than the best length is
// passed over, as is one that differs in the eight bytes that end at the best
// length (or in the byte at the best length, while it is short); once the best
// reaches the end of the input nothing later can beat it. Beyond the chain's
// newest node, which gives 2 bytes, only nodes that agree in three bytes can
// win: they are read from the triple tables that BuildIndex laid out (one
// contiguous run per bucket, newest first, the same order as the chain).
//
// That bucket search is fast on real data, but a bucket can hold any number
// of candidates that agree in many bytes (small alphabets, short periods)
// or that only share the hash (triples chosen to collide), and then its
// cost per position grows with the window. So its work is counted, and once
// a block has spent about what building its suffix array costs (which
// nearly no real block spends), the block moves to the search in that array
// (suffix_search.cpp), whose cost does not depend on how full the buckets
// are; the search under way is dropped and made again there. Both give
// the same result at every position, so the move can come at any point of
// a block.
#include <algorithm>

#include <kelp/lz77.h>
#include "common/compiler.h"
#include "common/memory_access.h"
#include "lz77_assert.h"
#include "triple_tables.h"

// The quick test four candidates at a time, in SSE2, which every x86-64
// processor has (the 32-bit build, which must run on any i686, keeps the
// test one candidate at a time).
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define KELP_LZ77_GROUPS_OF_FOUR 1
#endif

namespace kelp::lz77 {
namespace {

using kelp::EqualBytes;
using kelp::Load64;
using kelp::PrefixMask;

// Counts from `i` the bytes that agree at a and b, up to `limit`. Eight
// bytes a load, four loads a step while 32 bytes remain, then single loads,
// then bytes: no read reaches the limit.
inline int32_t EqualRun(const uint8_t* a, const uint8_t* b, int32_t i, int32_t limit) {
  while (i + 32 <= limit) {
    const uint64_t d0 = Load64(a + i) ^ Load64(b + i);
    const uint64_t d1 = Load64(a + i + 8) ^ Load64(b + i + 8);
    const uint64_t d2 = Load64(a + i + 16) ^ Load64(b + i + 16);
    const uint64_t d3 = Load64(a + i + 24) ^ Load64(b + i + 24);
    if ((d0 | d1 | d2 | d3) != 0) {
      if (d0 != 0) return i + EqualBytes(d0);
      if (d1 != 0) return i + 8 + EqualBytes(d1);
      if (d2 != 0) return i + 16 + EqualBytes(d2);
      return i + 24 + EqualBytes(d3);
    }
    i += 32;
  }
  while (i + 8 <= limit) {
    const uint64_t d = Load64(a + i) ^ Load64(b + i);
    if (d != 0) return i + EqualBytes(d);
    i += 8;
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

}  // namespace
}  // namespace kelp::lz77

int32_t CCompressLZ77::MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                   int32_t offset) {
  using namespace kelp::lz77;
  const int32_t limit = std::min(srclen - nSeekStart, nWndSize - offset);
  // The first two bytes are the pair itself.
  const int32_t i = limit < 2 ? 2 : EqualRun(pWndBase + offset, src + nSeekStart, 2, limit);
  LZ77_ASSERT(nSeekStart + i <= srclen && offset + i <= nWndSize);
  return i;
}

namespace kelp::lz77 {
namespace {

// Work the bucket search may spend on one block before the block moves to
// the suffix array: one unit per candidate tested, and for each candidate
// measured in full kMeasureCost more plus one per kBytesPerCandidate bytes
// compared: about a nanosecond a unit on real blocks and on inputs of few
// symbols alike, less where long measures dominate (0.4 ns for ab
// repeated).
constexpr uint32_t kBytesPerCandidate = 4;
constexpr uint32_t kMeasureCost = 32;
// The allowance grows with the position, from kBucketWorkStart by
// kBucketWorkRate a byte, up to kBucketWorkLimit at the block's end, so
// that an input whose searches cost hundreds of units a byte from its start
// moves early, and one that costs little until late keeps its buckets.
//
// A move pays for the suffix array, 6 to 7 ms on a block of few symbols
// on the benchmark machine (more on long repeats), and the work spent
// before it is lost, so a block should move only once its bucket search
// would cost more than that: the limit is about that cost in units, not
// what real blocks spend. Real blocks stay well below the line: the
// benchmark's corpus blocks reach 40% of it at most (binary/2, 2.3 million
// units at its end); of 36,328 blocks of 64 KiB cut from /usr (executables,
// shared and static libraries, headers, documents, translations) 93 cross
// it, blocks that spend 3.2 to 45 million (code-page tables and lto-dump
// executables for the most part), and the highest of the others reaches
// 99%. Random bytes over four symbols spend 5.3 million and stay; over
// three, 8.5 million, crossing at about 36 KiB; colliding triples cross at
// half a million.
constexpr uint32_t kBucketWorkStart = 4 * 65536;
constexpr uint32_t kBucketWorkRate = 88;
constexpr uint32_t kBucketWorkLimit = kBucketWorkStart + kBucketWorkRate * 65536;

}  // namespace
}  // namespace kelp::lz77

// Work the bucket search may still spend on this block; no limit when a
// test has fixed the path.
uint32_t CCompressLZ77::BucketAllowance(int32_t nSeekStart) const {
  using namespace kelp::lz77;
  if (nSwitchAt != kSwitchByWork) return nSeekStart >= nSwitchAt ? 0 : UINT32_MAX;
  const uint32_t limit =
      std::min(kBucketWorkLimit, kBucketWorkStart + kBucketWorkRate * static_cast<uint32_t>(nSeekStart));
  return nBucketWork < limit ? limit - nBucketWork : 0;
}

int32_t CCompressLZ77::FindMatch(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                 int32_t* nMatchPos, int32_t* nMatchLen) {
  if (nSeekStart >= srclen - 1) return 0;
  const uint32_t key = static_cast<uint32_t>(src[nSeekStart]) << 8 | src[nSeekStart + 1];
  const uint32_t head = wPairHead[key];
  if (head == 0) return 0;
  // The newest node of the pair gives 2 bytes; the searches look for more.
  int32_t bestLen = 2;
  int32_t bestPos = pNodePool[head].wFirst;
  if (srclen - nSeekStart >= 3) {
    // A bucket search that runs out of work is dropped, and the position
    // searched again in the suffix array, which gives the same result.
    if (!bSuffixSearch && !SearchBuckets(src, srclen, nSeekStart, bestLen, bestPos)) {
      SortCandidates(srclen);
      bSuffixSearch = true;
      bestLen = 2;
      bestPos = pNodePool[head].wFirst;
    }
    if (bSuffixSearch) SearchSuffixArray(src, srclen, nSeekStart, bestLen, bestPos);
  }
  *nMatchPos = bestPos;
  *nMatchLen = bestLen;
  return 1;
}

namespace kelp::lz77 {
namespace {

// The quick test of a candidate in the bucket search while at least eight
// bytes of input remain: a longer match agrees in every byte up to and
// including the one at bestLen, so one 8-byte load tests the eight that end
// there, or the first bestLen + 1 under a mask while bestLen is short.
// Every load stays in the input (offset + 8 <= nSeekStart + 6 < srclen),
// and the bytes it tests lie in the window once the cap test has passed.
// Beyond 7, the first three bytes, which a bucket shares with other
// triples, are tested after the eight.
class WordTest {
 public:
  explicit WordTest(const uint8_t* current) : current_(current) { Raise(2); }
#ifdef KELP_LZ77_GROUPS_OF_FOUR
  static constexpr bool kGroups = true;
  // Whether none of the four candidates at window offsets o[0..3] passes
  // the eight-byte part of the test: one branch for four candidates, which
  // real data turns away nearly always. A load beyond the window (of a
  // candidate that the cap passes over) still lies in the input.
  KELP_ALWAYS_INLINE bool NoneOfFour(const uint8_t* window, const uint16_t* o) const {
    const uint8_t* at = window + from_;
    const auto word = [at](uint16_t offset) { return static_cast<int64_t>(Load64(at + offset)); };
    const __m128i mask = _mm_set1_epi64x(static_cast<int64_t>(mask_));
    const __m128i want = _mm_set1_epi64x(static_cast<int64_t>(want_));
    const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(_mm_set_epi64x(word(o[1]), word(o[0])), mask), want);
    const __m128i high = _mm_cmpeq_epi32(_mm_and_si128(_mm_set_epi64x(word(o[3]), word(o[2])), mask), want);
    // Halves of 16 bits, two a candidate; one passes when both are all ones.
    const __m128i halves = _mm_packs_epi32(low, high);
    const __m128i both = _mm_and_si128(halves, _mm_srli_epi64(halves, 16));
    return (_mm_movemask_epi8(both) & 0x3333) == 0;
  }
#else
  static constexpr bool kGroups = false;
#endif
  bool MayBeat(const uint8_t* candidate) const {
    if ((Load64(candidate + from_) & mask_) != want_) return false;
    return from_ == 0 || ((Load64(candidate) ^ Load64(current_)) & PrefixMask(3)) == 0;
  }
  void Raise(int32_t bestLen) {
    if (bestLen >= 7) {
      from_ = bestLen - 7;
      mask_ = ~uint64_t{0};
    } else {
      mask_ = PrefixMask(bestLen + 1);
    }
    want_ = Load64(current_ + from_) & mask_;
  }

 private:
  const uint8_t* current_;
  int32_t from_ = 0;
  uint64_t mask_ = 0;
  uint64_t want_ = 0;
};

// The same test byte by byte, near the input's end.
class ByteTest {
 public:
  static constexpr bool kGroups = false;
  explicit ByteTest(const uint8_t* current) : current_(current) {}
  bool MayBeat(const uint8_t* candidate) const {
    return candidate[0] == current_[0] && candidate[1] == current_[1] && candidate[2] == current_[2] &&
           candidate[best_] == current_[best_];
  }
  void Raise(int32_t bestLen) { best_ = bestLen; }

 private:
  const uint8_t* current_;
  int32_t best_ = 2;
};

// One bucket search: the bucket's nodes from the newest the window holds
// down to its floor, and what the search may spend.
struct BucketWalk {
  const uint8_t* window;
  int32_t windowSize;
  int32_t inputLeft;  // no match is longer
  const uint16_t* positions;
  uint32_t newest;
  uint32_t floor;
  uint32_t allowance;
};

// Walks the bucket's candidates newest first and improves (bestLen, bestPos)
// with each strictly longer one. A candidate capped by the window's end at
// bestLen or less, or failing the quick test, is passed over; the others
// are measured in full. Each candidate tested costs one unit of the
// allowance, each one measured kMeasureCost more and one per
// kBytesPerCandidate bytes compared. Adds the work spent to `spent` and
// returns true, or returns false once the work would reach the allowance
// (the result is then unusable).
template <class QuickTest, class Measure>
KELP_ALWAYS_INLINE inline bool WalkBucket(const BucketWalk& b, QuickTest test, const Measure& measure,
                                              int32_t& bestLen, int32_t& bestPos, uint32_t& spent) {
  uint32_t allowance = b.allowance;
  uint32_t measuredWork = 0;
  int32_t len = bestLen;
  int32_t pos = bestPos;
  uint32_t k = b.newest;
  for (; k != b.floor; --k) {
    if constexpr (QuickTest::kGroups) {
      // Four candidates that all fail the quick test are passed over at
      // once, while the bucket and the allowance hold all four.
      while (k - b.floor >= 4 && b.newest - (k - 3) < allowance &&
             test.NoneOfFour(b.window, b.positions + (k - 3))) {
        k -= 4;
      }
      if (k == b.floor) break;
    }
    if (b.newest - k >= allowance) return false;
    const int32_t offset = b.positions[k];
    if (b.windowSize - offset <= len) continue;  // capped by the window's end
    if (!test.MayBeat(b.window + offset)) continue;
    const int32_t candidateLen = measure(offset);
    const uint32_t measured = kMeasureCost + static_cast<uint32_t>(candidateLen) / kBytesPerCandidate;
    if (measured >= allowance) return false;
    allowance -= measured;
    measuredWork += measured;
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

// A longer match than the pair's newest node agrees in three bytes, so only
// the nodes of the current triple's bucket can give one, in the same order
// (newest first) as the pair's chain holds them.
bool CCompressLZ77::SearchBuckets(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                  int32_t& bestLen, int32_t& bestPos) {
  using namespace kelp::lz77;
  const TripleTables t(pTripleTables);
  const uint32_t floor = t.Floor(TripleBucket(src, nSeekStart));
  const BucketWalk walk{pWndBase,
                        nWndSize,
                        srclen - nSeekStart,
                        t.positions,
                        floor + t.reach[nSeekStart],
                        floor,
                        BucketAllowance(nSeekStart)};
  const uint8_t* current = src + nSeekStart;
  const auto measure = [&](int32_t offset) { return MatchLength(src, srclen, nSeekStart, offset); };
  // Near the input's end an 8-byte load at the current position would pass it.
  return walk.inputLeft >= 8 ? WalkBucket(walk, WordTest(current), measure, bestLen, bestPos, nBucketWork)
                             : WalkBucket(walk, ByteTest(current), measure, bestLen, bestPos, nBucketWork);
}
