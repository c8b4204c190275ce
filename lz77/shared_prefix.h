// The length of the prefix that two suffixes of one text share, counted
// eight bytes a load (16 a compare on 32-bit x86 with SSE2, where a load of
// eight is two): the suffix sorts and their prefix lengths use it.
#ifndef KELP_LZ77_SHARED_PREFIX_H
#define KELP_LZ77_SHARED_PREFIX_H

#include <bit>
#include <cstdint>

#include "common/memory_access.h"
#include "sse2_build.h"
#if defined(__i386__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN

// The bytes that the suffixes at p and q of text[0 .. n - 1] share, known to
// be at least h: (with SSE2 on 32-bit x86, 16 at a time while both have 16
// left) eight at a time while both have eight left, then one at a time. No
// read reaches text[n].
inline int32_t SharedPrefix(const uint8_t* text, int32_t n, int32_t p, int32_t q, int32_t h) {
  const int32_t limit = n - (p > q ? p : q);
#if defined(__i386__) && defined(__SSE2__)
  while (h + 16 <= limit) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + h));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + q + h));
    const auto equal = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));  // bit k: byte k
    if (equal != 0xFFFFu) return h + std::countr_zero(~equal);
    h += 16;
  }
#endif
  while (h + 8 <= limit) {
    const uint64_t d = kelp::Load64(text + p + h) ^ kelp::Load64(text + q + h);
    if (d != 0) return h + kelp::EqualBytes(d);
    h += 8;
  }
  while (h < limit && text[p + h] == text[q + h]) ++h;
  return h;
}

KELP_LZ77_BUILD_END
}  // namespace kelp::lz77

#endif  // KELP_LZ77_SHARED_PREFIX_H
