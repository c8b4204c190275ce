// The search's triple tables: node positions grouped by a hash of the three
// bytes at each position, so that a search meets only the nodes whose first
// three bytes can agree with its own.
//
// One block of 16-bit words, in five parts of 65536:
// - positions: node positions of each bucket side by side, oldest first,
//   above the bucket's floor;
// - reach: for each input position p, how many nodes of p's bucket lie at
//   or before p - 2 (those that the window holds when the token at p is
//   searched), so that the newest of them is at the floor plus that count;
// - per bucket, side by side so that one cache line serves both: its floor,
//   the index just below its oldest node (0 for a bucket without nodes),
//   and a count that BuildIndex uses as scratch;
// - per pair key, Compress's stand-in for the chains' heads: the position
//   of the key's newest node in the window plus 1, 0 for none. Compress
//   only ever reads a head's wFirst, so it keeps that and no nodes.
#ifndef KELP_LZ77_TRIPLE_TABLES_H
#define KELP_LZ77_TRIPLE_TABLES_H

#include <cstdint>

namespace kelp::lz77 {

inline constexpr uint32_t kTripleTablesSize = 5 * 65536;

struct TripleTables {
  uint16_t* positions;
  uint16_t* reach;
  uint16_t* buckets;
  uint16_t* pairNewest;
  explicit TripleTables(uint16_t* block)
      : positions(block), reach(block + 65536), buckets(block + 2 * 65536), pairNewest(block + 4 * 65536) {}
  uint16_t& Floor(uint32_t b) const { return buckets[2 * b]; }
  uint16_t& Count(uint32_t b) const { return buckets[2 * b + 1]; }
};

// Bucket of the three bytes at w[p], w[p + 1], w[p + 2].
inline uint32_t TripleBucket(const uint8_t* w, int32_t p) {
  const uint32_t v = static_cast<uint32_t>(w[p]) << 16 | static_cast<uint32_t>(w[p + 1]) << 8 | w[p + 2];
  return (v * 0x9E3779B1u) >> 16;
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_TRIPLE_TABLES_H
