// The pair index: for every ordered pair of byte values, the places in the
// window where it occurs, newest first; a stretch of equal bytes is one run
// node, measured from its first pair.
//
// InsertPairs enters the pairs as the window grows: each node that a pair
// starts is the next of the pool, linked to the key's head. Which pair
// positions start a node depends only on the input: a pair (a, b) with
// a != b always does, and a pair (c, c) at p does when p == 0 or the byte
// before it is not c (otherwise it extends the run node of its stretch,
// which is its key's head).
//
// A match search reads the pair's newest node here and its longer candidates
// from the triple tables (triple_tables.h). The whole input is known before
// the first token, so BuildIndex lays those out in one go: two passes over
// the positions, each touching a bucket's entry once or twice, instead of a
// list per bucket kept up as the window grows.

#include <algorithm>

#include <kelp/lz77.h>
#include "pair_nodes.h"
#include "triple_tables.h"

namespace kelp::lz77 {
namespace {

// Below this many triples the buckets that the input holds are cleared one
// by one; from it on the whole table is, which costs less than a pass
// that hashes every position once more.
constexpr int32_t kClearWholeTable = 8192;

// The first pass keeps in reach[p] p's bucket and, in its top bit, whether
// p starts a node, so that the second reads no byte of the window.
constexpr uint32_t kBucketMask = kBuckets - 1;
constexpr uint32_t kStartsNodeBit = 0x8000;
static_assert(kBuckets <= kStartsNodeBit);

// BuildIndex's first pass: clears the heads of the keys present (both the
// chains' and pairNewest, see triple_tables.h), keeps each position's
// bucket and node start in reach[] (until the second pass overwrites it),
// counts the nodes of each bucket and fills pairReach: a node enters
// pairNewest two positions after its own, so that at p it holds the newest
// node of each key at or before p - 2. The buckets' entries must be 0 on
// entry, or those of the buckets present are cleared here first.
void CountTriples(const uint8_t* w, int32_t pairs, int32_t triples, uint16_t* pairHead,
                  const TripleTables& t) {
  if (triples >= kClearWholeTable) {
    std::fill_n(pairHead, 65536, uint16_t{0});
    std::fill_n(t.PairNewests(), 65536, uint16_t{0});
    std::fill_n(t.Buckets(), 2 * kBuckets, uint16_t{0});
  } else {
    for (int32_t p = 0; p < pairs; ++p) {
      pairHead[PairKey(w, p)] = 0;
      t.PairNewest(PairKey(w, p)) = 0;
    }
    for (int32_t p = 0; p < triples; ++p) {
      const uint32_t b = TripleBucket(w, p);
      t.Floor(b) = 0;
      t.Count(b) = 0;
    }
  }
  if (pairs < 1) return;
  // The bytes ride along in one register (from p - 1 to p + 2): the table
  // stores could alias the window as far as the compiler knows, so reading
  // the bytes anew would load each again after every store. The byte
  // before w[0] is taken to differ from it, so that position 0 starts a
  // node. A node at p - 2 enters pairNewest as position p - 1.
  const uint32_t first = (w[0] ^ 1u) << 16 | static_cast<uint32_t>(w[0]) << 8 | w[1];
  const auto placeTriple = [&](int32_t p, uint32_t bytes) {
    const uint32_t b = TripleBucketOf(bytes & 0xFFFFFF);
    const uint32_t starts = ((bytes ^ bytes >> 8) & 0xFFFF00) != 0 ? 1 : 0;
    t.Reach(p) = static_cast<uint16_t>(b | starts * kStartsNodeBit);
    t.Count(b) = static_cast<uint16_t>(t.Count(b) + starts);
    return starts;
  };
  if constexpr (sizeof(void*) >= 8) {
    // One loop, the node starts of p - 1 and p - 2 in two bits.
    uint32_t bytes = first;
    uint32_t starts = 0;
    for (int32_t p = 0; p < triples; ++p) {
      const uint32_t key2 = bytes >> 16;  // the pair at p - 2
      bytes = bytes << 8 | w[p + 2];
      const uint32_t startsHere = placeTriple(p, bytes);
      if (starts & 2) t.PairNewest(key2) = static_cast<uint16_t>(p - 1);
      t.PairReach(p) = t.PairNewest(bytes >> 8 & 0xFFFF);
      starts = (starts << 1 | startsHere) & 3;
    }
    // The last pair has no triple.
    if (starts & 2) t.PairNewest(bytes >> 16) = static_cast<uint16_t>(pairs - 2);
    t.PairReach(pairs - 1) = t.PairNewest(bytes & 0xFFFF);
  } else {
    // Two loops, each with few enough values for a 32-bit build's
    // registers; the second reads the node starts back from reach[] (the
    // last pair has no triple, and no node start there).
    uint32_t bytes = first;
    for (int32_t p = 0; p < triples; ++p) {
      bytes = bytes << 8 | w[p + 2];
      placeTriple(p, bytes);
    }
    bytes = w[0];
    for (int32_t p = 0; p < pairs; ++p) {
      const uint32_t key2 = bytes >> 8 & 0xFFFF;  // the pair at p - 2
      bytes = bytes << 8 | w[p + 1];
      if (p >= 2 && (t.Reach(p - 2) & kStartsNodeBit) != 0) t.PairNewest(key2) = static_cast<uint16_t>(p - 1);
      t.PairReach(p) = t.PairNewest(bytes & 0xFFFF);
    }
  }
}

// BuildIndex's second pass, from the last position down, so that the first
// node met of a bucket is its newest: its nodes fill the bucket's range
// downwards; Count(b) counts down the nodes not yet placed. Before the
// node at p - 1 goes in, the nodes of p's bucket at or before p - 2 are
// exactly the Count(b) still to place, and that count is reach[p].
//
// `ranged`: every bucket's range was handed out before the pass (in bucket
// order, RangeBuckets). Otherwise a bucket's range is handed out when its
// newest node is met, above every range handed out so far.
template <bool ranged>
struct TripleLayout {
  const TripleTables& t;
  uint32_t used = 2;  // the range of the first bucket starts at 2: a floor of 0 marks a bucket without one

  void Place(uint32_t b, int32_t p) {
    uint16_t& floor = t.Floor(b);
    uint16_t& count = t.Count(b);
    if (!ranged && floor == 0) {  // the bucket's newest node
      floor = static_cast<uint16_t>(used - 1);
      used += count;
    }
    t.Position(floor + count) = static_cast<uint16_t>(p);
    --count;
  }
};

// Once the whole table has been cleared, every count is this input's: each
// bucket's floor follows from the counts before it, with no branch per node
// on whether its bucket has one yet.
void RangeBuckets(const TripleTables& t) {
  uint32_t floor = 1;
  for (uint32_t b = 0; b < kBuckets; ++b) {
    t.Floor(b) = static_cast<uint16_t>(floor);
    floor += t.Count(b);
  }
}

template <bool ranged>
void LayOutTriplesIn(int32_t triples, const TripleTables& t) {
  TripleLayout<ranged> layout{t};
  // Reach(p) holds the first pass's entry until overwritten.
  const auto place = [&](int32_t p) {
    if (t.Reach(p) & kStartsNodeBit) layout.Place(t.Reach(p) & kBucketMask, p);
  };
  const int32_t last = triples - 1;
  if (last >= 0) place(last);
  for (int32_t p = last; p >= 0; --p) {
    if (p >= 1) place(p - 1);
    t.Reach(p) = t.Count(t.Reach(p) & kBucketMask);
  }
}

void LayOutTriples(int32_t triples, const TripleTables& t) {
  if (triples >= kClearWholeTable) {
    RangeBuckets(t);
    LayOutTriplesIn<true>(triples, t);
  } else {
    LayOutTriplesIn<false>(triples, t);
  }
}

}  // namespace
}  // namespace kelp::lz77

void CCompressLZ77::ResetIndex() {
  // The heads of the keys that the next input holds are cleared by
  // BuildIndex, which Compress always runs next; the search reads no other.
  nWndSize = 0;
  nNodeCount = 1;
}

// The triple tables hold the node positions that have three bytes, grouped
// by bucket: a match of three bytes or more can only come from a node of
// the current position's bucket.
void CCompressLZ77::BuildIndex(int32_t srclen) {
  using namespace kelp::lz77;
  const uint8_t* w = pWndBase;
  const int32_t pairs = srclen - 1;    // pair positions 0 .. srclen - 2
  const int32_t triples = srclen - 2;  // positions with three bytes
  const TripleTables t(pTripleTables);
  bSuffixSearch = false;
  bDeepSearch = false;
  nDeepBytes = 0;
  nDeepWatch = 0;  // the first search asks, and learns the level
  nBucketWork = 0;
  CountTriples(w, pairs, triples, wPairHead, t);
  LayOutTriples(triples, t);
}

void CCompressLZ77::InsertPairs(int32_t nCount) {
  using namespace kelp::lz77;
  const uint8_t* w = pWndBase;
  for (int32_t n = std::max(nWndSize + 1, 2), end = nWndSize + nCount; n <= end; ++n) {
    const int32_t p = n - 2;
    const uint32_t key = PairKey(w, p);
    const uint16_t h = wPairHead[key];
    if (!StartsNode(w, p)) {
      pNodePool[h].wLast = static_cast<uint16_t>(p);  // the stretch goes on
      continue;
    }
    PairNode& node = pNodePool[static_cast<uint16_t>(nNodeCount)];
    node.wFirst = static_cast<uint16_t>(p);
    if (w[p] == w[p + 1]) node.wLast = static_cast<uint16_t>(p);
    node.wNext = h;
    wPairHead[key] = static_cast<uint16_t>(nNodeCount);
    ++nNodeCount;
  }
  nWndSize += nCount;
}
