// The deep tables: the same node positions as the triple tables, grouped by
// a hash of their first k bytes (a key of k = 5, 6 or 8 bytes), for blocks
// whose triple buckets have grown long (few symbols). Built on demand, once
// a block's bucket work shows it needs them, into memory the codec already
// holds: the positions in the triple tables' pairNewest part, BuildIndex's
// scratch, and the rest in the suffix search's tables, which a block needs
// only once it has moved there, when the deep tables are done with.
//
// Why a walk of the current position's deep bucket alone can be enough:
// the search's result is the longest candidate (capped by the window's end
// and the input's end), the newest among equals. When that length is k or
// more, every candidate of that length shares k bytes with the current
// position, so all of them lie in its deep bucket, and a walk of that
// bucket (newest first, as the triple bucket's, with the same tests and
// caps) gives the same result. When the walk finds less, the best may lie
// outside it, and the triple bucket is walked as before, from the pair's
// node.
//
// Only searches with 8 bytes of input left walk a deep bucket, and only
// positions with 8 bytes from them are grouped: every candidate of such a
// search at p lies at or before p - 2 <= len - 10, so it is grouped.
//
// Layout over the suffix tables' 32-bit words: for each position p the
// floor of p's deep bucket and the index of the newest node of it that the
// window holds at p (at or before p - 2), in one word; the positions of a
// bucket lie above its floor, oldest first, as in the triple tables. 2^13
// buckets: their table stays in the first-level cache while the tables
// are built; the 4096 keys of 6 bytes over four symbols fit.
#ifndef KELP_LZ77_DEEP_TABLES_H
#define KELP_LZ77_DEEP_TABLES_H

#include <bit>
#include <cstdint>

#include "common/memory_access.h"

namespace kelp::lz77 {

// The lengths of the deep keys, longest first: a block takes the longest
// that most of its searches reach (few symbols give long matches; the more
// symbols, the shorter the key that its searches still reach).
inline constexpr int32_t kDeepKeyCount = 3;
inline constexpr int32_t kDeepKeyBytes[kDeepKeyCount] = {8, 6, 5};

inline constexpr uint32_t kDeepBucketBits = 13;

inline constexpr uint32_t kDeepBuckets = uint32_t{1} << kDeepBucketBits;

// 32-bit words the deep tables take of the suffix tables' block.
inline constexpr int32_t kDeepTablesWords = 65536 + static_cast<int32_t>(kDeepBuckets);

struct DeepTables {
  int32_t* block;
  uint16_t* positions;  // 65536 words: the triple tables' pairNewest part
  // Per position p: the floor of p's bucket in the high 16 bits, the index
  // of its newest node at p in the low 16.
  int32_t& Reach(int32_t p) const { return block[p]; }
  // BuildDeepTables' scratch: per bucket, its count of nodes so far in the
  // first pass, its floor in the second.
  int32_t& Bucket(uint32_t b) const { return block[65536 + b]; }
  int32_t* Buckets() const { return block + 65536; }
};

// The mask of a key's bytes beyond its first four, for DeepBucket.
inline uint32_t DeepHighMask(int32_t keyBytes) {
  return keyBytes >= 8 ? ~uint32_t{0} : (uint32_t{1} << (8 * (keyBytes - 4))) - 1;
}

// Deep bucket of the key at `at` (its bytes beyond the first four under
// `highMask`); 8 bytes must be readable.
inline uint32_t DeepBucket(const uint8_t* at, uint32_t highMask) {
  const uint32_t low = LoadLe32(at);
  const uint32_t high = LoadLe32(at + 4) & highMask;
  const uint32_t mixed = low * 0x9E3779B1u ^ std::rotl(high * 0x85EBCA77u, 13);
  return (mixed * 0xC2B2AE3Du) >> (32 - kDeepBucketBits);
}

// Lays out the deep tables of w[0 .. len - 1] in two steps: the first
// counts the buckets, the second places the nodes, after which the tables
// are ready.
void CountDeepBuckets(const uint8_t* w, int32_t len, int32_t keyBytes, const DeepTables& t);
void PlaceDeepNodes(int32_t len, const DeepTables& t);

// The longest key (0 for none) whose deep tables would pay for the searches
// from `from` on, judged by the node positions among the last kDeepSample
// before it: its deep buckets meet at most one pair of nodes in
// kDeepCut of the pairs that their triple buckets meet (not so on inputs
// whose candidates share many bytes, short periods, where the deep buckets
// hold the same nodes), and at least half of them have an earlier node in
// their deep bucket (not so where matches stay shorter than the key, as
// on triples chosen to collide). One pass for all keys; uses the tables'
// memory: call it before the two steps above.
inline constexpr int32_t kDeepSample = 8192;
inline constexpr uint64_t kDeepCut = 16;
int32_t ChooseDeepKey(const uint8_t* w, int32_t len, int32_t from, const DeepTables& t);

}  // namespace kelp::lz77

#endif  // KELP_LZ77_DEEP_TABLES_H
