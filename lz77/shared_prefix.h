// The length of the prefix that two suffixes of one text share, counted
// eight bytes a load: the suffix sorts and their prefix lengths use it.
#ifndef KELP_LZ77_SHARED_PREFIX_H
#define KELP_LZ77_SHARED_PREFIX_H

#include <cstdint>

#include "common/memory_access.h"
#include "sse2_build.h"

namespace kelp::lz77 {
KELP_LZ77_BUILD_BEGIN

// The bytes that the suffixes at p and q of text[0 .. n - 1] share, known to
// be at least h: eight at a time while both have eight left, then one at a
// time. No read reaches text[n].
inline int32_t SharedPrefix(const uint8_t* text, int32_t n, int32_t p, int32_t q, int32_t h) {
  const int32_t limit = n - (p > q ? p : q);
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
