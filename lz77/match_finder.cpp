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
//
// Before that, a block of few symbols, whose triple buckets hold many
// nodes that agree in more bytes, takes the deep tables (deep_tables.h):
// the same nodes grouped by a longer key, whose buckets its searches walk
// first, which keeps most such blocks below the line.
#include <algorithm>

#include <kelp/lz77.h>
#include "bucket_walk.h"
#include "common/compiler.h"
#include "common/memory_access.h"
#include "lz77_assert.h"
#include "deep_tables.h"
#include "triple_tables.h"
// The plain walk, for every processor; on x86-64, which always has SSE2,
// the SSE2 walk as well, to run inline.
#define KELP_LZ77_WALK_TARGET
#include "bucket_walk_steps.h"
#if defined(__x86_64__)
#include "bucket_walk_sse2.h"
#endif

int32_t CCompressLZ77::MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                   int32_t offset) {
  using namespace kelp::lz77;
  const int32_t limit = std::min(srclen - nSeekStart, nWndSize - offset);
  // The first two bytes are the pair itself.
  const int32_t i = limit < 2 ? 2 : EqualWords::Run(pWndBase + offset, src + nSeekStart, 2, limit);
  LZ77_ASSERT(nSeekStart + i <= srclen && offset + i <= nWndSize);
  return i;
}

namespace kelp::lz77 {
namespace {

// Work the bucket search may spend on one block before the block moves to
// the suffix array: one unit per candidate tested, and for each candidate
// measured in full kMeasureCost more plus one per kBytesPerCandidate bytes
// compared (both in bucket_walk.h): about a nanosecond a unit on real
// blocks and on inputs of few symbols alike, less where long measures
// dominate (0.4 ns for ab repeated).
//
// The allowance grows with the position, from kBucketWorkStart by
// kBucketWorkRate a byte, up to kBucketWorkLimit at the block's end, so
// that an input whose searches cost hundreds of units a byte from its start
// moves early, and one that costs little until late keeps its buckets.
//
// A move pays for the suffix array and its tree, 4 to 6 ms on a block of
// few symbols on the benchmark machine (the limit was set when it cost 6
// to 7), and the work spent before it is lost, so a block should move only
// once its bucket search would cost more than that: the limit is about
// that cost in units, not what real blocks spend. Real blocks stay well
// below the line: the benchmark's corpus blocks reach 40% of it at most
// (binary/2, 2.3 million units at its end); of 36,328 blocks of 64 KiB cut
// from /usr (executables, shared and static libraries, headers, documents,
// translations) 93 cross it, blocks that spend 3.2 to 45 million
// (code-page tables and lto-dump executables for the most part), and the
// highest of the others reaches 99%. Without the deep tables (below),
// random bytes over four symbols spend 5.3 million and stay; over three,
// 8.6 million, crossing at about 42 KiB; colliding triples cross at about
// 0.6 million.
constexpr uint32_t kBucketWorkStart = 4 * 65536;
constexpr uint32_t kBucketWorkRate = 88;
constexpr uint32_t kBucketWorkLimit = kBucketWorkStart + kBucketWorkRate * 65536;

// The work line at a position.
uint32_t BucketWorkLine(int32_t nSeekStart) {
  return std::min(kBucketWorkLimit, kBucketWorkStart + kBucketWorkRate * static_cast<uint32_t>(nSeekStart));
}

// The share of the work line (in 1/16) at which a block asks whether to
// take the deep tables (deep_tables.h): half, which the benchmark's corpus
// blocks stay below; of the 36,000 blocks of 64 KiB cut from /usr in the
// sample below, 335 reach it, 16 of them take the tables and 319 pay only
// for the question (a pass over 8192 positions). A block of few symbols
// reaches it about halfway through, and its remaining searches walk a
// bucket that holds one node in 16 to 64 of the triple bucket's: the work
// of random bytes over four symbols drops from 5.3 to 1.8 million units,
// over three from 4.0 (where the block moved) to 1.3 million.
constexpr uint32_t kDeepWorkSixteenths = 8;

}  // namespace
}  // namespace kelp::lz77

// Work the bucket search may still spend on this block; no limit when a
// test has fixed the path.
uint32_t CCompressLZ77::BucketAllowance(int32_t nSeekStart) const {
  using namespace kelp::lz77;
  if (nSwitchAt != kSwitchByWork) return nSeekStart >= nSwitchAt ? 0 : UINT32_MAX;
  const uint32_t limit = BucketWorkLine(nSeekStart);
  return nBucketWork < limit ? limit - nBucketWork : 0;
}

int32_t CCompressLZ77::FindMatch(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                 int32_t* nMatchPos, int32_t* nMatchLen) {
  if (nSeekStart >= srclen - 1) return 0;
  const uint32_t key = static_cast<uint32_t>(src[nSeekStart]) << 8 | src[nSeekStart + 1];
  const uint32_t head = wPairHead[key];
  if (head == 0) return 0;
  // The newest node of the pair gives 2 bytes; the searches look for more.
  *nMatchLen = FindLonger(src, srclen, nSeekStart, pNodePool[head].wFirst, nMatchPos);
  return 1;
}

int32_t CCompressLZ77::FindLonger(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                  int32_t pairPos, int32_t* nMatchPos) {
  int32_t bestLen = 2;
  int32_t bestPos = pairPos;
  if (srclen - nSeekStart >= 3) {
    // A bucket search that runs out of work is dropped, and the position
    // searched again in the suffix array, which gives the same result.
    if (!bSuffixSearch && !SearchBuckets(src, srclen, nSeekStart, bestLen, bestPos)) {
      SortCandidates(srclen);
      bSuffixSearch = true;
      bestLen = 2;
      bestPos = pairPos;
    }
    if (bSuffixSearch) SearchSuffixArray(nSeekStart, bestLen, bestPos);
  }
  *nMatchPos = bestPos;
  return bestLen;
}

namespace kelp::lz77 {
namespace {

// The quick test byte by byte, near the input's end, where an 8-byte load
// at the current position would pass it.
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

}  // namespace

bool WalkBucketPlain(const BucketWalk& walk, int32_t& bestLen, int32_t& bestPos, uint32_t& spent) {
  return WalkBucket<WordTest, EqualWords>(walk, WordTest(walk.current), bestLen, bestPos, spent);
}

}  // namespace kelp::lz77

// A longer match than the pair's newest node agrees in three bytes, so only
// the nodes of the current triple's bucket can give one, in the same order
// (newest first) as the pair's chain holds them. Once the block has taken
// the deep tables, a walk of the current position's deep bucket comes
// first, and is the result when it gives the deep key's length or more
// (deep_tables.h says why); its work counts as any walk's. Whether to take
// them is asked only when the block's work reaches nDeepWatch: most real
// blocks run nothing but the triple bucket's walk.
bool CCompressLZ77::SearchBuckets(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                  int32_t& bestLen, int32_t& bestPos) {
  using namespace kelp::lz77;
  if (nBucketWork >= nDeepWatch && srclen - nSeekStart >= 8) [[unlikely]] {
    const int32_t deep = SearchDeepFirst(src, srclen, nSeekStart, bestLen, bestPos);
    if (deep >= 0) return deep != 0;
  }
  const TripleTables t(pTripleTables);
  const uint32_t floor = t.Floor(TripleBucket(src, nSeekStart));
  return WalkNodes(src, srclen, nSeekStart, t.Positions(), floor + t.Reach(nSeekStart), floor, bestLen, bestPos);
}

// Out of line, so that the common search keeps its registers: 1 when the
// deep walk gave the result, 0 when it ran out of work, -1 when the triple
// bucket is to be walked.
KELP_NOINLINE int32_t CCompressLZ77::SearchDeepFirst(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                                     int32_t& bestLen, int32_t& bestPos) {
  if (!bDeepSearch) ConsiderDeepTables(srclen, nSeekStart);
  if (!bDeepSearch) return -1;
  int32_t len = bestLen;
  int32_t pos = bestPos;
  if (!SearchDeepBucket(src, srclen, nSeekStart, len, pos)) return 0;
  if (len < nDeepBytes) return -1;
  bestLen = len;
  bestPos = pos;
  return 1;
}

// Left to the work, a block takes the deep tables once its work reaches
// half the line (kDeepWorkSixteenths), with the longest key that pays
// (ChooseDeepKey), or keeps to the triple buckets for good when none does;
// below that level, the next search that asks is the first whose work
// reaches it here. A
// test that forces the deep tables gets them at its position, with its key,
// whatever they hold.
void CCompressLZ77::ConsiderDeepTables(int32_t srclen, int32_t nSeekStart) {
  using namespace kelp::lz77;
  int32_t keyBytes = nDeepAtBytes;
  const DeepTables t{pSuffixTables, TripleTables(pTripleTables).DeepPositions()};
  if (nDeepAt != kDeepByWork) {
    if (nSeekStart < nDeepAt) return;
  } else {
    const uint32_t level = BucketWorkLine(nSeekStart) / 16 * kDeepWorkSixteenths;
    if (nBucketWork < level) {
      nDeepWatch = level;
      return;
    }
    keyBytes = ChooseDeepKey(pWndBase, srclen, nSeekStart, t);
    if (keyBytes == 0) {
      nDeepWatch = UINT32_MAX;
      return;
    }
  }
  CountDeepBuckets(pWndBase, srclen, keyBytes, t);
  PlaceDeepNodes(srclen, t);
  nDeepBytes = keyBytes;
  bDeepSearch = true;
  nDeepWatch = 0;
}

// The walk of the current position's deep bucket: the same walk over other
// nodes. At least 8 bytes of input remain.
bool CCompressLZ77::SearchDeepBucket(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                     int32_t& bestLen, int32_t& bestPos) {
  using namespace kelp::lz77;
  const DeepTables t{pSuffixTables, TripleTables(pTripleTables).DeepPositions()};
  const auto reach = static_cast<uint32_t>(t.Reach(nSeekStart));
  return WalkNodes(src, srclen, nSeekStart, t.positions, reach & 0xFFFF, reach >> 16, bestLen, bestPos);
}

KELP_ALWAYS_INLINE inline bool CCompressLZ77::WalkNodes(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                              const uint16_t* positions, uint32_t newest, uint32_t floor, int32_t& bestLen,
                              int32_t& bestPos) {
  using namespace kelp::lz77;
  // No node of the bucket in the window (about one search in seven on real
  // data): no walk to call, no work spent.
  if (newest == floor) return true;
  const BucketWalk walk{pWndBase,
                        src + nSeekStart,
                        nWndSize,
                        srclen - nSeekStart,
                        positions,
                        newest,
                        floor,
                        BucketAllowance(nSeekStart)};
  // Near the input's end an 8-byte load at the current position would pass it.
  if (walk.inputLeft < 8) {
    return WalkBucket<ByteTest, EqualWords>(walk, ByteTest(walk.current), bestLen, bestPos, nBucketWork);
  }
  const WalkBucketFn active = ActiveBucketWalk();
#if defined(__x86_64__)
  if (active == WalkBucketSse2) {  // no call where nothing else runs but for tests
    return WalkBucket<GroupTest, Sse2Measure>(walk, GroupTest(walk.current), bestLen, bestPos, nBucketWork);
  }
#endif
  return active(walk, bestLen, bestPos, nBucketWork);
}
