// Which pair positions start a node of the pair index: every position
// except the second and later pairs of a run of one byte value, whose pairs
// share the node of the run's first. The bucket search and the suffix-array
// search take the same positions as candidates, which is what makes their
// tokens the same.
#ifndef KELP_LZ77_PAIR_NODES_H
#define KELP_LZ77_PAIR_NODES_H

#include <cstdint>

namespace kelp::lz77 {

// The key of the pair at p: w[p] * 256 + w[p + 1].
inline uint32_t PairKey(const uint8_t* w, int32_t p) {
  return static_cast<uint32_t>(w[p]) << 8 | w[p + 1];
}

// w[p] and w[p + 1] must both be inside the window.
inline bool StartsNode(const uint8_t* w, int32_t p) {
  return w[p] != w[p + 1] || p == 0 || w[p - 1] != w[p];
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_PAIR_NODES_H
