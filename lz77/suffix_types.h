// The types of induced sorting, 64 positions a step, as bit masks (bit k
// for position at + k): a position is S when its symbol is below the next
// one's, or equal to it and the next position is S.
#ifndef KELP_LZ77_SUFFIX_TYPES_H
#define KELP_LZ77_SUFFIX_TYPES_H

#include <cstdint>

#include "sse2_build.h"
#if defined(KELP_LZ77_SSE2_FORMS)
#include <emmintrin.h>
#endif

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN

// One compare a position, for processors without the vector form, into
// two 32-bit halves (a 64-bit shift by a variable count is several steps on
// a 32-bit processor).
template <typename Symbol>
inline void CompareWithNext64Plain(const Symbol* s, uint64_t& below, uint64_t& above) {
  uint32_t lo[2];
  uint32_t hi[2];
  for (int half = 0; half < 2; ++half) {
    const Symbol* t = s + 32 * half;
    uint32_t b = 0;
    uint32_t a = 0;
    for (int k = 0; k < 32; ++k) {
      b |= static_cast<uint32_t>(t[k] < t[k + 1]) << k;
      a |= static_cast<uint32_t>(t[k] > t[k + 1]) << k;
    }
    lo[half] = b;
    hi[half] = a;
  }
  below = static_cast<uint64_t>(lo[1]) << 32 | lo[0];
  above = static_cast<uint64_t>(hi[1]) << 32 | hi[0];
}

// The positions at .. at + 63 whose symbol is below (below) and above
// (above) the next one's; s[at .. at + 64] must be readable.
inline void CompareWithNext64(const uint8_t* s, uint64_t& below, uint64_t& above) {
#if defined(KELP_LZ77_SSE2_FORMS)
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));  // unsigned order as signed
  uint64_t lo = 0;
  uint64_t hi = 0;
  for (int k = 0; k < 64; k += 16) {
    const __m128i here = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)), flip);
    const __m128i next = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1)), flip);
    lo |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(next, here)))) << k;
    hi |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(here, next)))) << k;
  }
  below = lo;
  above = hi;
#else
  CompareWithNext64Plain(s, below, above);
#endif
}

// The same for names, 0 <= s[k] < 2^31.
inline void CompareWithNext64(const int32_t* s, uint64_t& below, uint64_t& above) {
#if defined(KELP_LZ77_SSE2_FORMS)
  uint64_t lo = 0;
  uint64_t hi = 0;
  for (int k = 0; k < 64; k += 4) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1));
    lo |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(next, here))))) << k;
    hi |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(here, next))))) << k;
  }
  below = lo;
  above = hi;
#else
  CompareWithNext64Plain(s, below, above);
#endif
}

// The S positions among 64 from the compare masks and whether the
// position after them is S (0 or 1). Positions that are neither below nor
// above take the type after them: a run of equal symbols takes it from
// its end, found for all runs at once in six doubling steps (at each, a
// position still undecided looks twice as far up).
inline uint64_t STypes64(uint64_t below, uint64_t above, uint64_t nextIsS) {
  uint64_t s = below;
  uint64_t same = ~(below | above);
  s |= same & (nextIsS << 63);
  for (int span = 1; span < 64; span *= 2) {
    s |= same & (s >> span);
    same &= same >> span;
  }
  return s;
}

KELP_LZ77_BUILD_END
}  // namespace kelp::lz77

#endif  // KELP_LZ77_SUFFIX_TYPES_H
