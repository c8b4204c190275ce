// Suffix sorting by induced sorting (SA-IS, Nong, Zhang and Chan), with the
// end of the text as a virtual sentinel smaller than every symbol, and the
// prefix lengths by Kasai's method, in time close to linear in the length
// (linear but for the comparison sorts of LMS substrings whose keys tie).
//
// Types: a position is S when its suffix sorts before the next position's,
// L otherwise (the last position is L: the sentinel follows it). An LMS
// position is an S position after an L position. Sorting the LMS substrings
// (from one LMS position to the next, inclusive; by their keys, lms_names.h)
// and inducing from them orders every suffix; when two LMS substrings are
// equal, the order of the LMS suffixes comes from sorting the string of
// their names, recursively.
#include "suffix_array.h"

#include <algorithm>
#include <cstring>

#include "byte_counts.h"
#include "lms_names.h"
#include "lz77_assert.h"
#include "common/compiler.h"
#include "common/memory_access.h"
#include "shared_prefix.h"
#include "suffix_types.h"
#include "sse2_build.h"
#if defined(KELP_LZ77_SSE2_FORMS)
#include <emmintrin.h>
#endif

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN
namespace {

// Scratch handed out downwards through the levels of the recursion.
struct Scratch {
  int32_t* words;
  // Room for the LMS positions of the first level (and of the next ones
  // while it lasts); the levels past it take theirs from the top of spare.
  int32_t* lists;
  int32_t listWords;
  // Words for the sort of names by prefixes, below the levels' type bits
  // (and lists) taken from their top.
  int32_t* spare;
  int32_t spareWords;
  int32_t* Words(int32_t n) {
    int32_t* p = words;
    words += n;
    return p;
  }
  // Bit words for the types, from the top of spare.
  uint32_t* Bits(int32_t n) {
    spareWords -= n;
    return reinterpret_cast<uint32_t*>(spare + spareWords);
  }
  int32_t* List(int32_t n) {
    if (n <= listWords) {
      int32_t* p = lists;
      lists += n;
      listWords -= n;
      return p;
    }
    spareWords -= n;
    return spare + spareWords;
  }
};

template <typename Symbol>
class InducedSort {
 public:
  InducedSort(const Symbol* s, int32_t n, int32_t alphabet, int32_t* sa, Scratch& scratch)
      : s_(s),
        n_(n),
        alphabet_(alphabet),
        sa_(sa),
        isS_(scratch.Bits(2 * ((n + 63) / 64 + 1))),
        counts_(scratch.Words(alphabet)),
        bucket_(scratch.Words(alphabet)),
        scratch_(scratch) {}

  void Run() {
    if (n_ == 1) {
      sa_[0] = 0;
      return;
    }
    ClassifyAndCount();
    const int32_t lmsCount = NameLmsSubstrings();
    SortLmsSuffixes(lmsCount);
    PlaceLmsSuffixes(lmsCount);
    InduceL();
    InduceS();
  }

 private:
  // Whether position i is S, from its bit: the bit words of a level take
  // n / 8 bytes, which stay in the first-level cache as the passes test
  // positions at random. Bit i + 2 is position i's, so that the passes
  // test i = sa[r] - 1 without a test of their own for an empty rank (-1,
  // i = -2) or position 0 (i = -1): bits 0 and 1 say that neither
  // induces, S for an L pass and L for an S pass (LimitTo).
  static uint32_t IsS(const uint32_t* isS, int32_t i) {
    const auto bit = static_cast<uint32_t>(i + 2);
    return (isS[bit >> 5] >> (bit & 31)) & 1;
  }
  enum Pass { kL, kS };
  void LimitTo(Pass pass) {
    if (pass == kL) {
      isS_[0] |= 3u;
    } else {
      isS_[0] &= ~3u;
    }
  }

  // The reduced string is sorted by prefixes when at least one name in
  // this many is distinct.
  static constexpr int32_t kNamesPerPrefixSort = 4;
  // Ranks the inducing passes take in one block at most.
  static constexpr int32_t kBlock = 256;
  static constexpr int32_t kShortestBlock = 16;
  static constexpr int32_t kPlainSteps = 128;
  static constexpr int32_t kStretch = 2048;
  static constexpr int32_t kSampledRanks = 256;

  // The types 64 positions a step from the end, into the bit words and
  // the list of LMS positions in text order (an LMS position is an S
  // position after an L one; 0 is none). Each word's LMS positions are
  // known once the word below it is, and go to the list from its top down,
  // each word's in rising order (the loop over them waits one step on each
  // lowest bit cleared, not on a count of leading zeros).
  void ClassifyAndCount() {
    const Symbol* s = s_;
    const int32_t n = n_;
    const int32_t room = n / 2 + 1;  // LMS positions are at least 2 apart, and not 0
    int32_t* list = scratch_.List(room);
    int32_t top = room;
    uint64_t upper = 0;  // the S positions of the word above
    const auto listLms = [&](uint64_t lms, int32_t base) {
      top -= std::popcount(lms);
      int32_t* to = list + top;
      for (; lms != 0; lms &= lms - 1) *to++ = base + std::countr_zero(lms);
    };
    for (int32_t w = (n + 63) / 64 - 1; w >= 0; --w) {
      const int32_t base = 64 * w;
      uint64_t below = 0;
      uint64_t above = 0;
      if (base + 64 <= n - 1) {
        CompareWithNext64(s + base, below, above);
      } else {
        above = ~uint64_t{0};  // n - 1 is L, as the sentinel follows it; none beyond
        for (int32_t k = 0; base + k < n - 1; ++k) {
          below |= static_cast<uint64_t>(s[base + k] < s[base + k + 1]) << k;
          above ^= static_cast<uint64_t>(s[base + k] <= s[base + k + 1]) << k;
        }
      }
      const uint64_t types = STypes64(below, above, upper & 1);
      StoreBits(w + 1, upper << 2 | types >> 62);  // bit p + 2 for position p
      if (64 * (w + 1) < n) listLms(upper & ~(upper << 1 | types >> 63), base + 64);
      upper = types;
    }
    listLms(upper & ~(upper << 1 | 1), 0);
    StoreBits(0, upper << 2);
    lmsList_ = list + top;
    lmsCount_ = room - top;
    CountSymbols();
  }

  void StoreBits(int32_t w, uint64_t bits) {
    isS_[2 * w] = static_cast<uint32_t>(bits);
    isS_[2 * w + 1] = static_cast<uint32_t>(bits >> 32);
  }

  void CountSymbols() {
    if constexpr (sizeof(Symbol) == 1) {
      uint32_t count[256];
      CountBytes(s_, n_, count);
      for (int32_t c = 0; c < alphabet_; ++c) counts_[c] = static_cast<int32_t>(count[c]);
    } else {
      for (int32_t c = 0; c < alphabet_; ++c) counts_[c] = 0;
      for (int32_t i = 0; i < n_; ++i) ++counts_[s_[i]];
    }
  }

  void BucketStarts() {
    int32_t sum = 0;
    for (int32_t c = 0; c < alphabet_; ++c) {
      bucket_[c] = sum;
      sum += counts_[c];
    }
  }

  void BucketEnds() {
    int32_t sum = 0;
    for (int32_t c = 0; c < alphabet_; ++c) {
      sum += counts_[c];
      bucket_[c] = sum;
    }
  }

  // L positions from left to right: each suffix placed is followed by the
  // L suffix one position before it. The sentinel, sorted first, gives n - 1.
  // Empty ranks (-1) and position 0 are passed over.
  //
  // Two forms, chosen afresh for each stretch of kStretch ranks from what
  // the stretch before it did (KeepsBucket). One keeps the bucket of the
  // last symbol placed in a register, which ranks that induce the same
  // symbol for long runs (runs of a short period, copies) go through up to
  // twice as fast, as the bucket then need not pass through memory from one
  // step to the next; it branches on whether each rank induces. The other
  // reads and writes the bucket of each symbol it places, in blocks that
  // find without a branch which ranks induce. Both count, on samples, how
  // often the symbol placed changes and how often a rank that induces
  // follows one that does not, or the other way round.
  void InduceL() {
    LimitTo(kL);
    BucketStarts();
    const int32_t n = n_;
    sa_[bucket_[s_[n - 1]]++] = n - 1;
    Scan scan{0, counts_[0]};
    bool keep = false;
    for (int32_t r = 0; r < n;) {
      const int32_t stop = n - r < kStretch ? n : r + kStretch;
      Stretch placed;
      r = keep ? InduceLKeepingBucket(r, stop, placed) : InduceLInBlocks(r, stop, scan, placed);
      keep = KeepsBucket(placed, keep);
    }
  }

  // S positions from right to left, into the ends of their buckets.
  void InduceS() {
    LimitTo(kS);
    BucketEnds();
    Scan scan{alphabet_ - 1, n_ - counts_[alphabet_ - 1]};
    bool keep = false;
    for (int32_t r = n_ - 1; r >= 0;) {
      const int32_t stop = r < kStretch ? -1 : r - kStretch;
      Stretch placed;
      r = keep ? InduceSKeepingBucket(r, stop, placed) : InduceSInBlocks(r, stop, scan, placed);
      keep = KeepsBucket(placed, keep);
    }
  }

  // Symbols placed in a stretch, and how often one differed from the one
  // placed before it.
  struct Stretch {
    int32_t placed = 0;
    int32_t changes = 0;
    int32_t ranks = 0;  // ranks sampled, and how often one induced and the one before did not, or back
    int32_t flips = 0;
  };
  // Whether the next stretch keeps the bucket in a register: the symbols
  // changed seldom enough, or so often that the branch on a change is as
  // good as always taken, and whether a rank induces changed at fewer than
  // one rank in eight, so that the branch on it is mostly right. Fewer than
  // 64 ranks sampled leave the form as it was.
  static bool KeepsBucket(const Stretch& t, bool before) {
    if (t.ranks < 64) return before;
    return 8 * t.flips < t.ranks && (4 * t.changes < t.placed || 20 * t.changes > 19 * t.placed);
  }
  // The bucket holding the rank that the blocks have reached, and its end
  // (its start for an S pass).
  struct Scan {
    int32_t bucket;
    int32_t edge;
  };

  // The form that keeps a bucket: the L pass over ranks r .. stop - 1, or
  // the S pass from r down to stop + 1; returns stop. The first
  // kSampledRanks count how often the ranks that induce change to ranks
  // that do not, or back (a branch on each in this form).
  int32_t InduceLKeepingBucket(int32_t r, int32_t stop, Stretch& placed) {
    const int32_t sampled = stop - r < kSampledRanks ? stop : r + kSampledRanks;
    return InduceKeepingBucket<true, false>(InduceKeepingBucket<true, true>(r, sampled, placed), stop, placed);
  }
  int32_t InduceSKeepingBucket(int32_t r, int32_t stop, Stretch& placed) {
    const int32_t sampled = r - stop < kSampledRanks ? stop : r - kSampledRanks;
    return InduceKeepingBucket<false, false>(InduceKeepingBucket<false, true>(r, sampled, placed), stop, placed);
  }
  // kL: the L pass, upwards, each bucket filled from its start; otherwise
  // the S pass, downwards, each filled from its end.
  template <bool kL, bool kSample>
  int32_t InduceKeepingBucket(int32_t r, int32_t stop, Stretch& placed) {
    const Symbol* s = s_;
    const uint32_t* isS = isS_;
    int32_t* sa = sa_;
    int32_t* bucket = bucket_;
    int32_t last = 0;
    int32_t* at = sa + bucket[0];
    int32_t count = 0;
    int32_t changes = 0;
    int32_t flips = 0;
    uint32_t before = kL ? 0 : 1;
    if constexpr (kSample) placed.ranks += kL ? stop - r : r - stop;
    for (; kL ? r < stop : r > stop; kL ? ++r : --r) {
      const int32_t j = sa[r] - 1;
      const uint32_t passes = kL ? IsS(isS, j) : IsS(isS, j) ^ 1;  // the other pass places j
      if constexpr (kSample) {
        flips += static_cast<int32_t>(passes ^ before);
        before = passes;
      }
      if (passes != 0) continue;
      const int32_t c = s[j];
      if (c != last) {
        bucket[last] = static_cast<int32_t>(at - sa);
        last = c;
        at = sa + bucket[c];
        ++changes;
      }
      if constexpr (kL) {
        *at++ = j;
      } else {
        *--at = j;
      }
      ++count;
    }
    bucket[last] = static_cast<int32_t>(at - sa);
    placed.placed += count;
    placed.changes += changes;
    placed.flips += flips;
    return r;
  }

  // The L pass in blocks of ranks that no store of the block can reach,
  // from r until stop or a little past it; returns where it stopped. First
  // which ranks of the block induce, found without a branch (the loads of
  // the types then overlap instead of each waiting for a mispredicted
  // branch), then their positions stored into the buckets. A block stops
  // at the next slot that the bucket being scanned will fill, as a rank
  // there is not known until the slots before it have induced theirs;
  // every other store goes beyond the block.
  int32_t InduceLInBlocks(int32_t r, int32_t stop, Scan& scan, Stretch& placed) {
    const Symbol* s = s_;
    const uint32_t* isS = isS_;
    int32_t* sa = sa_;
    int32_t* bucket = bucket_;
    const int32_t* counts = counts_;
    const int32_t n = n_;
    int32_t induced[kBlock];
    bool sample = true;
    while (r < stop) {
      while (r >= scan.edge) scan.edge += counts[++scan.bucket];
      const int32_t fill = bucket[scan.bucket];
      if constexpr (sizeof(Symbol) == 1) {
        if (fill <= r && r < firstLms_[scan.bucket]) {
          r = firstLms_[scan.bucket];  // the bucket's L positions are all in; empty up to its LMS ones
          continue;
        }
      }
      int32_t end = fill > r ? fill : scan.edge;
      end = end - r < kBlock ? end : r + kBlock;
      if (end - r < kShortestBlock) {
        // Too short to pay for its second loop: plain steps for a while.
        int32_t last = -1;
        uint32_t before = 1;
        const int32_t plainStop = n - r < kPlainSteps ? n : r + kPlainSteps;
        placed.ranks += plainStop - r;
        for (; r < plainStop; ++r) {
          const int32_t j = sa[r] - 1;
          const uint32_t passes = IsS(isS, j);
          placed.flips += static_cast<int32_t>(passes ^ before);
          before = passes;
          if (passes != 0) continue;
          const int32_t c = s[j];
          sa[bucket[c]++] = j;
          placed.changes += c != last;
          last = c;
          ++placed.placed;
        }
        continue;
      }
      int32_t count = 0;
      if (sample) {
        uint32_t before = 1;
        placed.ranks += end - r;
        for (; r < end; ++r) {
          const int32_t j = sa[r] - 1;
          const uint32_t induces = IsS(isS, j) ^ 1;
          induced[count] = j;
          count += induces;
          placed.flips += static_cast<int32_t>(induces ^ before);
          before = induces;
        }
      }
      for (; r < end; ++r) {
        const int32_t j = sa[r] - 1;
        induced[count] = j;
        count += IsS(isS, j) ^ 1;
      }
      if (sample) {
        int32_t last = -1;
        for (int32_t k = 0; k < count; ++k) {
          const int32_t j = induced[k];
          const int32_t c = s[j];
          sa[bucket[c]++] = j;
          placed.changes += c != last;
          last = c;
        }
        placed.placed += count;
        sample = false;
      } else {
        for (int32_t k = 0; k < count; ++k) {
          const int32_t j = induced[k];
          sa[bucket[s[j]]++] = j;
        }
      }
    }
    return r;
  }

  // The S pass in blocks, from right to left: a block stops at the lowest
  // slot that the bucket being scanned has filled, so that a block holds
  // either S positions of its bucket or L ones.
  int32_t InduceSInBlocks(int32_t r, int32_t stop, Scan& scan, Stretch& placed) {
    const Symbol* s = s_;
    const uint32_t* isS = isS_;
    int32_t* sa = sa_;
    int32_t* bucket = bucket_;
    const int32_t* counts = counts_;
    int32_t induced[kBlock];
    bool sample = true;
    while (r > stop) {
      while (r < scan.edge) scan.edge -= counts[--scan.bucket];
      const int32_t fill = bucket[scan.bucket];
      int32_t start = fill <= r ? fill : scan.edge;
      start = r - start < kBlock ? start : r - kBlock + 1;
      if (r - start + 1 < kShortestBlock) {
        int32_t last = -1;
        uint32_t before = 1;
        const int32_t plainStop = r < kPlainSteps ? -1 : r - kPlainSteps;
        placed.ranks += r - plainStop;
        for (; r > plainStop; --r) {
          const int32_t j = sa[r] - 1;
          const uint32_t passes = IsS(isS, j) ^ 1;
          placed.flips += static_cast<int32_t>(passes ^ before);
          before = passes;
          if (passes != 0) continue;
          const int32_t c = s[j];
          sa[--bucket[c]] = j;
          placed.changes += c != last;
          last = c;
          ++placed.placed;
        }
        continue;
      }
      int32_t count = 0;
      if (sample) {
        uint32_t before = 1;
        placed.ranks += r - start + 1;
        for (; r >= start; --r) {
          const int32_t j = sa[r] - 1;
          const uint32_t induces = IsS(isS, j);
          induced[count] = j;
          count += induces;
          placed.flips += static_cast<int32_t>(induces ^ before);
          before = induces;
        }
      }
      for (; r >= start; --r) {
        const int32_t j = sa[r] - 1;
        induced[count] = j;
        count += IsS(isS, j);
      }
      if (sample) {
        int32_t last = -1;
        for (int32_t k = 0; k < count; ++k) {
          const int32_t j = induced[k];
          const int32_t c = s[j];
          sa[--bucket[c]] = j;
          placed.changes += c != last;
          last = c;
        }
        placed.placed += count;
        sample = false;
      } else {
        for (int32_t k = 0; k < count; ++k) {
          const int32_t j = induced[k];
          sa[--bucket[s[j]]] = j;
        }
      }
    }
    return r;
  }

  // The names of the LMS substrings, in text order, to sa[n - m .. n - 1];
  // returns m.
  int32_t NameLmsSubstrings() {
    const int32_t m = lmsCount_;
    names_ = 0;
    if (m == 0) return 0;
    // m <= (n - 1) / 2 < 32768; the spare words left below the levels' bits
    // and lists hold a level's items and counts.
    LZ77_ASSERT(m < 32768 && LmsNameWords<Symbol>(n_, m) <= scratch_.spareWords);
    names_ = LmsNames<Symbol>(s_, n_, alphabet_, counts_, lmsList_, m, sa_, scratch_.spare).Run(sa_ + n_ - m);
    return m;
  }

  // Whether the string of names repeats itself at length, which the sort
  // by prefixes would find out only after most of its work (a text that
  // repeats itself gives names that do, level after level): windows of
  // kRepeatWindow names at anchors chosen by their first name, so that the
  // copies of a window are sampled alike wherever they lie, and whether at
  // least one in kRepeatedAnchors has been seen before. Real texts whose
  // names the sort by prefixes orders have next to none such windows; a
  // text repeated has most. The table is the spare words, free until the
  // sort by prefixes takes them.
  bool RepeatsAtLength(const int32_t* names, int32_t m) const {
    constexpr int32_t kRepeatWindow = 32;
    constexpr int32_t kRepeatedAnchors = 4;
    constexpr int32_t kMostAnchors = 4096;
    constexpr uint32_t kTableBits = 13;
    static_assert((1 << kTableBits) < 2 * kSuffixBlockMax + 1, "the table fits the spare words");
    if (m < 4 * kRepeatWindow) return false;
    // Each slot holds one past the last anchor whose first four names hash
    // to it; a window is seen before when that anchor's window equals it.
    uint32_t* table = reinterpret_cast<uint32_t*>(scratch_.spare);
    std::fill(table, table + (1 << kTableBits), 0u);
    int32_t anchors = 0;
    int32_t repeated = 0;
    const int32_t lastAnchor = m - kRepeatWindow;
    // Anchors are the names whose low four bits are 0, found 16 at a time
    // without a branch.
    for (int32_t from = 0; from <= lastAnchor && anchors < kMostAnchors; from += 16) {
      uint32_t chosen = 0;
      for (int32_t k = 0; k < 16; ++k) chosen |= static_cast<uint32_t>((names[from + k] & 15) == 0) << k;
      for (; chosen != 0; chosen &= chosen - 1) {
        const int32_t i = from + std::countr_zero(chosen);
        if (i > lastAnchor) break;
        const uint32_t h = static_cast<uint32_t>(names[i + 1]) * 0x85EBCA6Bu +
                           static_cast<uint32_t>(names[i + 2]) * 0xC2B2AE35u +
                           static_cast<uint32_t>(names[i + 3]) * 0x27D4EB2Fu + static_cast<uint32_t>(names[i]);
        const uint32_t slot = (h * 0x9E3779B1u) >> (32 - kTableBits);
        const uint32_t before = table[slot];
        repeated += before != 0 && std::memcmp(names + before - 1, names + i, sizeof(int32_t) * kRepeatWindow) == 0;
        table[slot] = static_cast<uint32_t>(i) + 1;
        ++anchors;
      }
    }
    return kRepeatedAnchors * repeated >= anchors && repeated > 0;
  }

  // sa[0 .. m - 1] becomes the LMS positions in the order of their suffixes.
  void SortLmsSuffixes(int32_t m) {
    if (m == 0) return;
    int32_t* reduced = sa_ + n_ - m;
    if (names_ < m) {
      // Mostly distinct names part within a few of them: sorted by pairs
      // and doubling unless the string repeats itself.
      const bool byPrefix = names_ >= m / kNamesPerPrefixSort && NameSortWords(m) <= scratch_.spareWords &&
                            !NamesRunPastPrefixSort(reduced, m) && !RepeatsAtLength(reduced, m) &&
                            SortNamesByPrefix(reduced, m, names_, sa_, scratch_.spare);
      if (!byPrefix) InducedSort<int32_t>(reduced, m, names_, sa_, scratch_).Run();
    } else {
      for (int32_t k = 0; k < m; ++k) sa_[reduced[k]] = k;
    }
    const int32_t* list = lmsList_;
    for (int32_t k = 0; k < m; ++k) sa_[k] = list[sa_[k]];
  }

  // The sorted LMS suffixes go to the ends of their buckets, the largest
  // first; every other rank is emptied for the inducing passes.
  void PlaceLmsSuffixes(int32_t m) {
    for (int32_t r = m; r < n_; ++r) sa_[r] = -1;
    BucketEnds();
    for (int32_t k = m - 1; k >= 0; --k) {
      const int32_t p = sa_[k];
      sa_[k] = -1;
      sa_[--bucket_[s_[p]]] = p;
    }
    if constexpr (sizeof(Symbol) == 1) {
      for (int32_t c = 0; c < 256; ++c) firstLms_[c] = bucket_[c];
    }
  }

  const Symbol* s_;
  int32_t n_;
  int32_t alphabet_;
  int32_t* sa_;
  uint32_t* isS_;  // bit i % 32 of word i / 32: whether position i is S
  int32_t* counts_;
  int32_t* bucket_;
  Scratch& scratch_;
  // The LMS positions in text order.
  const int32_t* lmsList_ = nullptr;
  int32_t lmsCount_ = 0;
  // For a text of bytes, the rank of each bucket's first LMS position
  // (its end when it has none) as the passes begin: the ranks between a
  // bucket's L positions and these are empty then, and the L passes pass
  // over them.
  int32_t firstLms_[256];
  int32_t names_ = 0;
};

// The first kWidth bytes of a suffix (16 or 32), held in registers: in rank
// order each suffix is in two pairs, with the one before and the one after
// it, and its bytes are loaded once for both.
template <int32_t kWidth>
struct Head {
#if defined(KELP_LZ77_SSE2_FORMS)
  __m128i part[kWidth / 16];
#else
  uint64_t part[kWidth / 8];
#endif
};

template <int32_t kWidth>
inline Head<kWidth> LoadHead(const uint8_t* s) {
  Head<kWidth> head;
#if defined(KELP_LZ77_SSE2_FORMS)
  for (int32_t k = 0; k < kWidth / 16; ++k) head.part[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
#else
  for (int32_t k = 0; k < kWidth / 8; ++k) head.part[k] = kelp::Load64(s + 8 * k);
#endif
  return head;
}

// The bytes that two heads share from their start, kWidth when all do.
// With SSE2 (as x86-64 has), one compare of each 16 and the first unequal
// byte of their masks, with no branch: on three to five symbols the first 8
// bytes are equal about as often as not, and a branch on them is guessed
// wrong that often (2.5 times faster than two 8-byte compares on four
// symbols). Elsewhere 8-byte compares, each only when the ones before are
// equal.
template <int32_t kWidth>
inline int32_t SharedOfHeads(const Head<kWidth>& a, const Head<kWidth>& b) {
#if defined(KELP_LZ77_SSE2_FORMS)
  uint64_t equal = 0;  // bit k: byte k
  for (int32_t k = 0; k < kWidth / 16; ++k) {
    equal |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a.part[k], b.part[k])))} << (16 * k);
  }
  return std::countr_zero(~equal);  // bits kWidth and up of ~equal are set
#else
  for (int32_t k = 0; k < kWidth / 8; ++k) {
    const uint64_t d = a.part[k] ^ b.part[k];
    if (d != 0) return 8 * k + kelp::EqualBytes(d);
  }
  return kWidth;
#endif
}

// The bytes that the 16 at a and at b share from their start, 16 when all
// do.
inline int32_t SharedOf16(const uint8_t* a, const uint8_t* b) {
  return SharedOfHeads<16>(LoadHead<16>(a), LoadHead<16>(b));
}

// SharedPrefix for pairs that share at least h bytes and may share far more
// (the long pairs in rank order, the lengths carried in text order): 32
// bytes a step while both have 32 left. Out of line: the loop over the
// ranks calls it rarely, and inlined into it, it slowed that loop by a
// tenth.
KELP_NOINLINE int32_t SharedFrom(const uint8_t* text, int32_t n, int32_t p, int32_t q, int32_t h) {
  const int32_t limit = n - (p > q ? p : q);
  for (; h + 32 <= limit; h += 32) {
    const int32_t k = SharedOfHeads<32>(LoadHead<32>(text + p + h), LoadHead<32>(text + q + h));
    if (k < 32) return h + k;
  }
  return SharedPrefix(text, n, p, q, h);
}

// Each position's prefix shared with the suffix sorted just before it,
// BuildSharedByRank's way for texts whose suffixes share long prefixes
// throughout, computed in text order: that shrinks by at most one from one
// position to the next (Kasai et al.), and text order keeps the reads close
// together.
// The spare table first holds the position sorted before each one (n for
// the first, which has none).
//
// Carried from one position to the next, the length makes each position's
// loads wait for the one before, a random read of the text and a compare
// each. So the two halves of the text go side by side, each carrying its
// own length (the second half's first from nothing), two such chains in
// flight at once (four gained less on long repeats). Where a length is
// shorter than 16, the position is compared afresh from its start, 16
// bytes at once (SharedOf16), which the processor can begin before the
// position before it is done; only longer lengths are carried. A text over
// three or four symbols, whose lengths are near log(n) / log(symbols), 8
// to 12 here, is then nearly all afresh; over two symbols, near 16, about
// half of it is. And where the position sorted before p is the one after
// the position sorted before p - 1, and those two share a byte, p's length
// is one less than p - 1's, without a compare (the reducible lengths of
// Karkkainen, Manzini and Puglisi): in a text that repeats itself nearly
// every position is such, and its chain then waits for no load of the text.
void BuildSharedByPosition(const uint8_t* text, int32_t n, const SuffixTables& t) {
  int32_t* shared = t.spare;
  shared[t.sa[0]] = n;
  for (int32_t r = 1; r < n; ++r) shared[t.sa[r]] = t.sa[r - 1];
  const int32_t lastAfresh = n - 16;  // the last start with 16 bytes to read
  // Position p, given h, the length of p - 1, and before, the position
  // sorted before p - 1 (-2 when not known).
  auto step = [&](int32_t p, int32_t& h, int32_t& before) {
    const int32_t q = shared[p];
    if (q == before + 1 && h > 0) {
      // p - 1 and before share a first byte, so p and before + 1 share
      // one byte less, and nothing sorts between them: no compare.
      --h;
    } else if (h <= 16 && p <= lastAfresh && q <= lastAfresh) {
      h = SharedOf16(text + p, text + q);
      if (h == 16) h = SharedFrom(text, n, p, q, 16);
    } else {
      h = q == n ? 0 : SharedFrom(text, n, p, q, h - (h > 0));
    }
    shared[p] = h;
    before = q;
  };
  const int32_t half = n / 2;
  int32_t first = 0, second = 0;
  int32_t firstBefore = -2, secondBefore = -2;
  for (int32_t p = 0; p < half; ++p) {
    step(p, first, firstBefore);
    step(p + half, second, secondBefore);
  }
  if (n % 2 != 0) step(n - 1, second, secondBefore);
}

// The prefix lengths in rank order, lcp[r] for the suffixes of ranks r - 1
// and r. Each pair is compared afresh from its start, 16 bytes at once, or
// 32 in a block where more than one pair in four of the first 1024 ranks
// share 16 or more, as over two symbols, where half of them do and a branch
// on it would be guessed wrong that often: no length is carried, so the
// loads of many ranks are in flight at once, and the tree reads the lengths
// in this order without a gather.
// Pairs that share all the bytes compared (long pairs) go on 32 bytes a
// step (SharedFrom) within an allowance of about half an 8-byte load a
// rank. A block that spends it before half its ranks, or where long pairs
// are more than three in four after the first 1024 ranks, is done wholly in
// text order (BuildSharedByPosition, whose cost does not grow with the
// lengths); otherwise the pairs left are marked by position and done in
// text order after the rest, each carrying the length of the position
// before it when that one was left too (it shares at least one byte less,
// and all of them at least 16), so that their cost does not grow with the
// lengths either.
void BuildSharedByRank(const uint8_t* text, int32_t n, const SuffixTables& t) {
  int32_t* lcp = t.lcp;
  int32_t* rankOf = t.spare;  // by position, for the pairs left
  auto* left = reinterpret_cast<uint32_t*>(t.scratch);  // by position, one bit each
  const int32_t leftWords = n / 32 + 1;
  bool anyLeft = false;
  lcp[0] = 0;
  int32_t allowance = 4 * n;          // bytes compared beyond those afresh
  int32_t longPairs = 0;              // pairs that share them all so far
  constexpr int32_t kSample = 1024;   // ranks before their share decides
  int32_t q = t.sa[0];
  // Ranks from .. to - 1 compared afresh kWidth bytes; false when the block
  // has gone over to text order, which has then done every rank.
  auto ranks = [&]<int32_t kWidth>(int32_t from, int32_t to) {
    const int32_t lastAfresh = n - kWidth;  // the last start with kWidth bytes to read
    Head<kWidth> before{};  // q's, once q <= lastAfresh
    if (q <= lastAfresh) before = LoadHead<kWidth>(text + q);
    for (int32_t r = from; r < to; ++r) {
      const int32_t p = q;
      q = t.sa[r];
      int32_t h;
      const Head<kWidth> head = q <= lastAfresh ? LoadHead<kWidth>(text + q) : Head<kWidth>{};
      if (p <= lastAfresh && q <= lastAfresh) {
        h = SharedOfHeads<kWidth>(before, head);
        if (h == kWidth) {
          ++longPairs;
          if (allowance > 0 && (r < kSample || longPairs * 4 <= 3 * r)) {
            h = SharedFrom(text, n, p, q, kWidth);
            allowance -= h - kWidth + 8;
          } else if (r < n / 2) {
            // Long prefixes throughout: all of it in text order.
            BuildSharedByPosition(text, n, t);
            for (int32_t k = 0; k < n; ++k) lcp[k] = t.spare[t.sa[k]];
            return false;
          } else {
            if (!anyLeft) {
              for (int32_t w = 0; w < leftWords; ++w) left[w] = 0;
            }
            anyLeft = true;
            left[q >> 5] |= 1u << (q & 31);
            rankOf[q] = r;
          }
        }
      } else {
        h = SharedPrefix(text, n, p, q, 0);  // fewer than kWidth bytes left in one of them
      }
      before = head;
      lcp[r] = h;
    }
    return true;
  };
  const int32_t sampled = n < kSample ? n : kSample;
  if (!ranks.operator()<16>(1, sampled)) return;
  const int32_t width = 4 * longPairs > kSample ? 32 : 16;
  if (!(width == 32 ? ranks.operator()<32>(sampled, n) : ranks.operator()<16>(sampled, n))) return;
  if (!anyLeft) return;
  int32_t before = -2;  // the position done last, its length, and the position sorted before it
  int32_t beforeLength = 0;
  int32_t beforeQ = -2;
  for (int32_t w = 0; w < leftWords; ++w) {
    for (uint32_t bits = left[w]; bits != 0; bits &= bits - 1) {
      const int32_t p = w * 32 + std::countr_zero(bits);
      const int32_t r = rankOf[p];
      const int32_t q = t.sa[r - 1];
      if (p == before + 1 && q == beforeQ + 1) {
        // Reducible, as in text order: one byte less, no compare.
        --beforeLength;
      } else {
        // 16 bytes are shared by every pair left, whichever width marked it
        // (the first ranks are compared 16 wide even where the rest take 32).
        const int32_t from = p == before + 1 && beforeLength > 16 ? beforeLength - 1 : 16;
        beforeLength = SharedPrefix(text, n, p, q, from);
      }
      before = p;
      beforeQ = q;
      lcp[r] = beforeLength;
    }
  }
}

}  // namespace

void SortSuffixesByInducing(const uint8_t* text, int32_t n, const SuffixTables& t) {
  if (n <= 0) return;
  // The lcp and spare tables, 2 * kSuffixBlockMax + 1 words, are free until the sort is done.
  Scratch scratch{t.scratch, t.scratch + 2 * kSuffixBlockMax + 1024, kSuffixBlockMax / 2 + 64, t.lcp,
                  2 * kSuffixBlockMax + 1};
  InducedSort<uint8_t>(text, n, 256, t.sa, scratch).Run();
}

void BuildSuffixTables(const uint8_t* text, int32_t n, const SuffixTables& t) {
  if (n <= 0) return;
  if (!SortSuffixesByPrefix(text, n, t)) SortSuffixesByInducing(text, n, t);
  BuildSharedByRank(text, n, t);
}

KELP_LZ77_BUILD_END
}  // namespace kelp::lz77
