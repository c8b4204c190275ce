// The search's triple tables: node positions grouped by a hash of the three
// bytes at each position, so that a search meets only the nodes whose first
// three bytes can agree with its own.
//
// One block of 16-bit words, in five parts:
// - positions: node positions of each bucket side by side, oldest first,
//   above the bucket's floor (65536 words);
// - reach: for each input position p, how many nodes of p's bucket lie at
//   or before p - 2 (those that the window holds when the token at p is
//   searched), so that the newest of them is at the floor plus that count
//   (65536 words);
// - pairNewest: per pair key, BuildIndex's scratch for pairReach: the
//   position of the key's newest node so far plus 1 (65536 words); free
//   once BuildIndex is done, it then holds the deep tables' positions when
//   a block needs them (deep_tables.h);
// - pairReach: for each input position p, the position of the newest node
//   of p's pair at or before p - 2 plus 1, 0 for none: the wFirst of the
//   head that the chains give the search at p, which is all Compress reads
//   of them (65536 words);
// - per bucket, side by side so that one cache line serves both: its floor,
//   the index just below its oldest node (of a bucket without nodes, any
//   value: no search walks it), and a count that BuildIndex uses as
//   scratch.
//
// 2^14 buckets: their 64 KiB stay in the second-level cache beside the
// other parts and the window, which the searches' loads reach sooner than
// they would the 256 KiB of 2^16 buckets; the few more triples that share
// a bucket cost the quick test little.
#ifndef KELP_LZ77_TRIPLE_TABLES_H
#define KELP_LZ77_TRIPLE_TABLES_H

#include <cstdint>

namespace kelp::lz77 {

inline constexpr uint32_t kBucketBits = 14;
inline constexpr uint32_t kBuckets = uint32_t{1} << kBucketBits;
inline constexpr uint32_t kTripleTablesSize = 4 * 65536 + 2 * kBuckets;

// Every part at a fixed offset from the block's start, so that a loop over
// several parts keeps one pointer in a register, not one per part (which a
// 32-bit build has too few registers for).
struct TripleTables {
  uint16_t* block;
  explicit TripleTables(uint16_t* tables) : block(tables) {}
  uint16_t* Positions() const { return block; }
  uint16_t& Position(uint32_t k) const { return block[k]; }
  uint16_t& Reach(int32_t p) const { return block[65536 + p]; }
  uint16_t& PairNewest(uint32_t key) const { return block[2 * 65536 + key]; }
  uint16_t& PairReach(int32_t p) const { return block[3 * 65536 + p]; }
  uint16_t* PairNewests() const { return block + 2 * 65536; }
  uint16_t* DeepPositions() const { return block + 2 * 65536; }
  uint16_t* Buckets() const { return block + 4 * 65536; }
  uint16_t& Floor(uint32_t b) const { return block[4 * 65536 + 2 * b]; }
  uint16_t& Count(uint32_t b) const { return block[4 * 65536 + 2 * b + 1]; }
};

// Bucket of the three bytes v = w[p] << 16 | w[p + 1] << 8 | w[p + 2].
inline uint32_t TripleBucketOf(uint32_t v) { return (v * 0x9E3779B1u) >> (32 - kBucketBits); }

// Bucket of the three bytes at w[p], w[p + 1], w[p + 2].
inline uint32_t TripleBucket(const uint8_t* w, int32_t p) {
  return TripleBucketOf(static_cast<uint32_t>(w[p]) << 16 | static_cast<uint32_t>(w[p + 1]) << 8 | w[p + 2]);
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_TRIPLE_TABLES_H
