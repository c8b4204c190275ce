// BuildDeepTables: two passes over the positions. The first hashes each
// position, counts the nodes of each deep bucket so far and keeps each
// position's rank in its bucket; once the counts give each bucket's floor,
// the second places the nodes and notes each position's reach. The second
// pass only reads the bucket table, so that no load there waits for a
// store to the same bucket (on few symbols a bucket comes back every few
// positions), and neither pass branches on the bytes: on few symbols
// whether a position starts a node is a coin toss.
#include "deep_tables.h"

#include <algorithm>

#include "common/memory_access.h"
#include "pair_nodes.h"
#include "triple_tables.h"
#include "suffix_array.h"

namespace kelp::lz77 {
namespace {

// The first pass's entry for position p, kept in Reach(p) for the second:
// p's bucket, whether p starts a node, and p's rank: the nodes of its
// bucket at or before p - 2, plus (kOwnRank) the one at p - 1 if it is
// of the bucket, which makes the index of p's own node.
constexpr uint32_t kRankShift = 15;
constexpr uint32_t kStartsNodeBit = uint32_t{1} << 13;
constexpr uint32_t kOwnRankBit = uint32_t{1} << 14;
constexpr uint32_t kDeepBucketMask = kDeepBuckets - 1;
static_assert(kDeepBuckets <= kStartsNodeBit);

static_assert(kDeepTablesWords <= kSuffixTablesWords);
static_assert(kBuckets + kDeepKeyCount * kDeepBuckets <= kDeepTablesWords);  // ChooseDeepKey's counts

// 1 when p starts a node of the pair index (pair_nodes.h), from the bytes
// at p - 1, p, p + 1 in the low three bytes of `bytes` (w[p + 1] lowest):
// unless the pair is two equal bytes that follow an equal one.
inline uint32_t StartsNodeOf(uint32_t bytes) { return ((bytes ^ bytes >> 8) & 0xFFFF) != 0 ? 1 : 0; }

}  // namespace

void CountDeepBuckets(const uint8_t* w, int32_t len, int32_t keyBytes, const DeepTables& t) {
  const uint32_t highMask = DeepHighMask(keyBytes);
  const int32_t last = len - 8;  // the last position with 8 bytes from it
  if (last < 0) return;
  std::fill_n(t.Buckets(), kDeepBuckets, 0);
  // The byte before w[0] is taken to differ from it: position 0 starts a
  // node. p - 1's bucket and node start ride along; none before 0.
  uint32_t bytes = (w[0] ^ 1u) << 8 | w[0];
  uint32_t before = ~uint32_t{0};  // p - 1's bucket, kStartsNodeBit if it starts a node; no bucket's at first
  for (int32_t p = 0; p <= last; ++p) {
    bytes = bytes << 8 | w[p + 1];
    const uint32_t b = DeepBucket(w + p, highMask);
    const uint32_t starts = StartsNodeOf(bytes);
    int32_t& count = t.Bucket(b);  // the nodes of b before p
    const uint32_t own = (before == (b | kStartsNodeBit)) ? 1 : 0;
    const auto rank = static_cast<uint32_t>(count) - own;
    count += static_cast<int32_t>(starts);
    const uint32_t startsBit = starts * kStartsNodeBit;
    t.Reach(p) = static_cast<int32_t>(rank << kRankShift | own * kOwnRankBit | startsBit | b);
    before = b | startsBit;
  }
}

int32_t ChooseDeepKey(const uint8_t* w, int32_t len, int32_t from, const DeepTables& t) {
  // Over the nodes of the sample, in one pass for every key: the sum of the
  // squares of each bucket's count (how many pairs of them a bucket walk
  // meets) in the triple buckets and in the deep ones, and how many meet
  // an earlier one of their deep bucket.
  const int32_t end = std::min(from, len - 8);
  const int32_t start = std::max(0, end - kDeepSample);
  int32_t* tripleCounts = t.block;
  int32_t* deepCounts = t.block + kBuckets;  // kDeepKeyCount tables of kDeepBuckets
  std::fill_n(t.block, kBuckets + kDeepKeyCount * kDeepBuckets, 0);
  uint32_t highMasks[kDeepKeyCount];
  for (int32_t i = 0; i < kDeepKeyCount; ++i) highMasks[i] = DeepHighMask(kDeepKeyBytes[i]);
  uint64_t triple = 0;
  uint64_t deep[kDeepKeyCount] = {};
  uint32_t met[kDeepKeyCount] = {};
  uint32_t nodes = 0;
  for (int32_t p = start; p < end; ++p) {
    if (!StartsNode(w, p)) continue;
    ++nodes;
    triple += static_cast<uint32_t>(tripleCounts[TripleBucket(w, p)]++);
    for (int32_t i = 0; i < kDeepKeyCount; ++i) {
      const auto before = static_cast<uint32_t>(deepCounts[i * kDeepBuckets + DeepBucket(w + p, highMasks[i])]++);
      deep[i] += before;
      met[i] += before != 0 ? 1 : 0;
    }
  }
  for (int32_t i = 0; i < kDeepKeyCount; ++i) {
    if (nodes != 0 && deep[i] * kDeepCut <= triple && met[i] * 2 >= nodes) return kDeepKeyBytes[i];
  }
  return 0;
}

void PlaceDeepNodes(int32_t len, const DeepTables& t) {
  const int32_t last = len - 8;
  if (last < 0) return;
  // A bucket's nodes lie at floor + 1 .. floor + count.
  int32_t used = 0;
  for (uint32_t b = 0; b < kDeepBuckets; ++b) {
    const int32_t count = t.Bucket(b);
    t.Bucket(b) = used;
    used += count;
  }
  for (int32_t p = 0; p <= last; ++p) {
    const auto entry = static_cast<uint32_t>(t.Reach(p));
    const auto floor = static_cast<uint32_t>(t.Bucket(entry & kDeepBucketMask));
    const uint32_t newest = floor + (entry >> kRankShift);
    // p's node goes just above the newest at p, and above the node at p - 1
    // if that is of the bucket; a position that starts none stores at 0,
    // which no node takes.
    const uint32_t own = entry / kOwnRankBit & 1;
    const uint32_t starts = entry / kStartsNodeBit & 1;
    t.positions[(newest + 1 + own) & (0u - starts)] = static_cast<uint16_t>(p);
    t.Reach(p) = static_cast<int32_t>(floor << 16 | newest);
  }
}

}  // namespace kelp::lz77
