// The masked bit exchange that the initial and final permutations and
// permuted choice 1 are built from: a few of these move every bit of a block
// or key where a table of 64 single-bit moves would.
#ifndef KELP_DES_DES_SWAP_H
#define KELP_DES_DES_SWAP_H

#include <cstdint>

#include "common/compiler.h"

namespace kelp::des {

// Exchanges the bits of (x >> shift) and y that mask selects, so that the
// bits of x move by `shift` places; x and y may be the same word (with a
// shift). With shift 0 the two words exchange the bits in mask.
KELP_ALWAYS_INLINE inline void SwapBits(uint32_t& x, uint32_t& y, uint32_t mask, int shift = 0) {
  const uint32_t m = ((x >> shift) ^ y) & mask;
  y ^= m;
  x ^= m << shift;
}

}  // namespace kelp::des

#endif  // KELP_DES_DES_SWAP_H
