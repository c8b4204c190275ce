// The pair index: for every ordered pair of byte values, the places in the
// window where it occurs, newest first; a stretch of equal bytes is one run
// node, measured from its first pair.
//
// Which pair positions start a node depends only on the input: a pair (a, b)
// with a != b always does, and a pair (c, c) at p does when p == 0 or the
// byte before it is not c (otherwise it extends the run node of its
// stretch). The whole input is known before the first token, so BuildIndex
// lays the nodes out in one go, grouped by pair key and ordered by position
// within each key: node k of key K lies in wKeyFloor[K] + 1 .. and wNext of
// each node is simply the index below it (0 for the key's oldest). As the
// window grows, InsertPairs hands out a key's nodes in that order, so
// wPairHead[K] is always the key's newest node that the window has reached,
// and the chain below it is exactly the key's earlier nodes, newest first.
// A match search reads the pair's newest node here and its longer candidates
// from the triple tables (triple_tables.h), which BuildIndex fills alongside.

#include <kelp/lz77.h>
#include "pair_nodes.h"
#include "triple_tables.h"

namespace kelp::lz77 {
namespace {

inline uint32_t PairKey(const uint8_t* w, int32_t p) {
  return static_cast<uint32_t>(w[p]) << 8 | w[p + 1];
}

// BuildIndex's first pass: clears the counts of the keys and buckets present
// (every key present has a node: a run's pairs share the node of its
// first), then counts the nodes of each in wPairHead and the buckets'
// counts. Each position's bucket is kept in reach[] until FillReach
// overwrites it.
void CountNodes(const uint8_t* w, int32_t pairs, int32_t triples, uint16_t* pairHead,
                const TripleTables& t) {
  uint16_t* bucket = t.reach;
  for (int32_t p = 0; p < pairs; ++p) {
    pairHead[PairKey(w, p)] = 0;
    if (p < triples) {
      const uint32_t b = TripleBucket(w, p);
      bucket[p] = static_cast<uint16_t>(b);
      t.Count(b) = 0;
      t.Floor(b) = 0;  // buckets without nodes stay empty
    }
  }
  for (int32_t p = 0; p < pairs; ++p) {
    if (!StartsNode(w, p)) continue;
    ++pairHead[PairKey(w, p)];
    if (p < triples) ++t.Count(bucket[p]);
  }
}

// Where the nodes go in the pool and in the triple tables' positions: each
// key and each bucket gets its range when its newest node is met, above
// every range handed out so far, and its nodes fill the range downwards.
struct NodeLayout {
  uint16_t* pairHead;
  uint16_t* keyFloor;
  PairNode* pool;
  const TripleTables& t;
  uint32_t used = 1;  // nodes start at 1, so 0 still ends a chain
  uint32_t usedTriples = 1;

  // The node of `key` at p, met walking down: when it is the key's newest
  // (its count still in pairHead), the key's range is handed out and
  // pairHead returns to 0 (no node reached yet); keyFloor moves down to the
  // slot below the key's oldest node, and each node links to the one below.
  void PlacePair(uint32_t key, int32_t p) {
    const uint32_t count = pairHead[key];
    const bool newest = count != 0;
    if (newest) {
      used += count;
      keyFloor[key] = static_cast<uint16_t>(used - 1);
      pairHead[key] = 0;
    }
    const uint16_t k = keyFloor[key]--;
    pool[k].wFirst = static_cast<uint16_t>(p);
    pool[k].wNext = 0;
    if (!newest) pool[k + 1].wNext = k;
  }

  // The same for bucket b, whose count returns to 0.
  void PlaceTriple(uint32_t b, int32_t p) {
    if (t.Count(b) != 0) {
      usedTriples += t.Count(b);
      t.Floor(b) = static_cast<uint16_t>(usedTriples - 1);
      t.Count(b) = 0;
    }
    t.positions[t.Floor(b)--] = static_cast<uint16_t>(p);
  }
};

// BuildIndex's second pass, from the last position down, so that the first
// node met of a key or a bucket is its newest.
void LayOutNodes(const uint8_t* w, int32_t pairs, int32_t triples, NodeLayout& layout) {
  const uint16_t* bucket = layout.t.reach;
  for (int32_t p = pairs - 1; p >= 0; --p) {
    if (!StartsNode(w, p)) continue;
    layout.PlacePair(PairKey(w, p), p);
    if (p < triples) layout.PlaceTriple(bucket[p], p);
  }
}

// BuildIndex's last pass: reach[p], the newest node of p's bucket at or
// before p - 2, counted up as the window would grow.
void FillReach(const uint8_t* w, int32_t triples, const TripleTables& t) {
  uint32_t older = 0;   // bucket of p - 2
  uint32_t before = 0;  // bucket of p - 1
  for (int32_t p = 0; p < triples; ++p) {
    const uint32_t b = t.reach[p];
    if (p >= 2 && StartsNode(w, p - 2)) ++t.Count(older);
    t.reach[p] = static_cast<uint16_t>(t.Floor(b) + t.Count(b));
    older = before;
    before = b;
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

// The triple tables hold the same nodes as the pool, for positions that
// have three bytes, grouped by bucket: a match of three bytes or more can
// only come from a node of the current position's bucket.
void CCompressLZ77::BuildIndex(int32_t srclen) {
  using namespace kelp::lz77;
  const uint8_t* w = pWndBase;
  const int32_t pairs = srclen - 1;    // pair positions 0 .. srclen - 2
  const int32_t triples = srclen - 2;  // positions with three bytes
  const TripleTables t(pTripleTables);
  bSuffixSearch = false;
  nBucketWork = 0;
  CountNodes(w, pairs, triples, wPairHead, t);
  NodeLayout layout{wPairHead, wKeyFloor, pNodePool, t};
  LayOutNodes(w, pairs, triples, layout);
  FillReach(w, triples, t);
}

void CCompressLZ77::InsertPairs(int32_t nCount) {
  using namespace kelp::lz77;
  const uint8_t* w = pWndBase;
  for (int32_t n = nWndSize + 1, end = nWndSize + nCount; n <= end; ++n) {
    if (n < 2) continue;
    const int32_t p = n - 2;
    const uint32_t key = PairKey(w, p);
    const uint16_t h = wPairHead[key];
    if (!StartsNode(w, p)) {
      pNodePool[h].wLast = static_cast<uint16_t>(p);  // the stretch goes on
      continue;
    }
    const uint16_t k = h != 0 ? static_cast<uint16_t>(h + 1) : static_cast<uint16_t>(wKeyFloor[key] + 1);
    if (w[p] == w[p + 1]) pNodePool[k].wLast = static_cast<uint16_t>(p);
    wPairHead[key] = k;
    ++nNodeCount;
  }
  nWndSize += nCount;
}
