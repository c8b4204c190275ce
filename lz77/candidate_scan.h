// The scan of a range of candidates for the newest at most a bound, as the
// match tree's searches make it for nearly every range (match_tree.h).
// Each build of the suffix search (sse2_build.h) has its own.
#ifndef KELP_LZ77_CANDIDATE_SCAN_H
#define KELP_LZ77_CANDIDATE_SCAN_H

#include <algorithm>
#include <cstdint>

#include "sse2_build.h"
#if defined(KELP_LZ77_SSE2_FORMS)
#include <emmintrin.h>
#endif

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN

// The largest of v[0 .. count - 1] at most bound, or start if that is
// larger; count >= 1, and v[count .. 7] readable. With SSE2 (as x86-64
// has), 8 values a step as signed 16-bit lanes (every value and the
// bound offset by 32768), the last step over the last 8 values again (the
// maximum does not mind seeing one twice), and a range shorter than 8 in
// one step with the lanes past its end masked: no step whose count the
// processor must guess.
inline uint32_t LargestAtMost(const uint16_t* v, uint32_t count, uint32_t bound, uint32_t start) {
#if defined(KELP_LZ77_SSE2_FORMS)
  const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(-32768));
  const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(bound ^ 0x8000u));
  __m128i most = _mm_set1_epi16(static_cast<int16_t>(start ^ 0x8000u));
  // x, its lanes above the bound or masked turned to the lowest value.
  auto fold = [&](__m128i x, __m128i masked) {
    x = _mm_xor_si128(x, offset);
    const __m128i drop = _mm_or_si128(_mm_cmpgt_epi16(x, limit), masked);
    most = _mm_max_epi16(most, _mm_or_si128(_mm_andnot_si128(drop, x), _mm_and_si128(drop, offset)));
  };
  const __m128i none = _mm_setzero_si128();
  if (count >= 8) {
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) fold(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)), none);
    if (k < count) fold(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + count - 8)), none);
  } else {
    const __m128i lane = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i past = _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<int16_t>(count - 1)));
    fold(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)), past);
  }
  most = _mm_max_epi16(most, _mm_srli_si128(most, 8));
  most = _mm_max_epi16(most, _mm_srli_si128(most, 4));
  most = _mm_max_epi16(most, _mm_srli_si128(most, 2));
  return (static_cast<uint32_t>(_mm_cvtsi128_si32(most)) & 0xFFFFu) ^ 0x8000u;
#else
  uint32_t best = start;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t p = v[k];
    best = std::max(best, p <= bound ? p : 0u);
  }
  return best;
#endif
}

KELP_LZ77_BUILD_END
}  // namespace kelp::lz77

#endif  // KELP_LZ77_CANDIDATE_SCAN_H
