// Which pair positions start a node of the pair index: every position
// except the second and later pairs of a run of one byte value, whose pairs
// share the node of the run's first. The bucket search and the suffix-array
// search take the same positions as candidates, which is what makes their
// tokens the same.
#ifndef KELP_LZ77_PAIR_NODES_H
#define KELP_LZ77_PAIR_NODES_H

#include <cstdint>

namespace kelp::lz77 {

// w[p] and w[p + 1] must both be inside the window.
inline bool StartsNode(const uint8_t* w, int32_t p) {
  return w[p] != w[p + 1] || p == 0 || w[p - 1] != w[p];
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_PAIR_NODES_H
