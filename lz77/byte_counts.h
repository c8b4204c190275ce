// How often each byte value occurs in a text, for the suffix sorts.
#ifndef KELP_LZ77_BYTE_COUNTS_H
#define KELP_LZ77_BYTE_COUNTS_H

#include <cstdint>

#include "sse2_build.h"

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN

// count[v] = occurrences of v in text[0 .. n - 1], counted in four tables
// taken in turn, so that a run of one value does not make each count wait
// for the one before.
inline void CountBytes(const uint8_t* text, int32_t n, uint32_t* count) {
  uint32_t part[4][256] = {};
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++part[0][text[i]];
    ++part[1][text[i + 1]];
    ++part[2][text[i + 2]];
    ++part[3][text[i + 3]];
  }
  for (; i < n; ++i) ++part[0][text[i]];
  for (int32_t v = 0; v < 256; ++v) count[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];
}

KELP_LZ77_BUILD_END
}  // namespace kelp::lz77

#endif  // KELP_LZ77_BYTE_COUNTS_H
