// The length of the prefix that two suffixes of one text share, counted
// eight bytes a load: the suffix sorts and their prefix lengths use it.
#ifndef KELP_LZ77_SHARED_PREFIX_H
#define KELP_LZ77_SHARED_PREFIX_H

#include <bit>
#include <cstdint>
#include <cstring>

inline uint64_t LoadSuffixBytes(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The bytes that the suffixes at p and q of text[0 .. n - 1] share, known to
// be at least h: eight at a time while both have eight left, then one at a
// time. No read reaches text[n].
inline int32_t SharedPrefix(const uint8_t* text, int32_t n, int32_t p, int32_t q, int32_t h) {
  const int32_t limit = n - (p > q ? p : q);
  while (h + 8 <= limit) {
    const uint64_t d = LoadSuffixBytes(text + p + h) ^ LoadSuffixBytes(text + q + h);
    if (d != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return h + (std::countr_zero(d) >> 3);
      } else {
        return h + (std::countl_zero(d) >> 3);
      }
    }
    h += 8;
  }
  while (h < limit && text[p + h] == text[q + h]) ++h;
  return h;
}

#endif  // KELP_LZ77_SHARED_PREFIX_H
