// The 128-bit encoding step: the first 12 bytes of a vector (or bytes 4-15,
// for a load that ends at the last byte of its input) to 16 characters.
// Included by the vector files only, after they define KELP_BASE64_TARGET to
// the instruction set their functions are compiled for (SSSE3 or better).
#ifndef KELP_BASE64_ENCODE_STEPS_128_H
#define KELP_BASE64_ENCODE_STEPS_128_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "common/memory_access.h"
#include "base64_pairs.h"

namespace kelp::base64 {
namespace {

// Each 32-bit lane gets its group's bytes as b1 b0 b2 b1, so that the two
// 16-bit halves hold b0:b1 and b1:b2 with the 6-bit fields at known places.
KELP_BASE64_TARGET inline __m128i SpreadGroups(__m128i in, int skip) {
  const __m128i order = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  return _mm_shuffle_epi8(in, _mm_add_epi8(order, _mm_set1_epi8(static_cast<char>(skip))));
}

// The four 6-bit values of each group, one per byte, first in the low byte.
KELP_BASE64_TARGET inline __m128i SixBitFields(__m128i spread) {
  // Fields 0 and 2: bits 10-15 of the low half, 6-11 of the high half,
  // moved down by a high multiply (x * 2^6 >> 16, x * 2^10 >> 16).
  __m128i f02 = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
  // Fields 1 and 3: bits 4-9 of the low half, 0-5 of the high half, moved
  // up into bits 8-13 by a low multiply.
  __m128i f13 = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
  return _mm_or_si128(f02, f13);
}

// 6-bit values to alphabet characters: each range of the alphabet is its
// value plus one offset, picked by a table lookup on the range.
KELP_BASE64_TARGET inline __m128i ToAlphabet(__m128i v) {
  // Range index: 0 for the capitals (0..25), 1 for 26..51, 2..11 for the
  // digits, 12 for 62, 13 for 63 (subtracting the all-ones of v > 25 adds 1).
  __m128i range = _mm_sub_epi8(_mm_subs_epu8(v, _mm_set1_epi8(51)), _mm_cmpgt_epi8(v, _mm_set1_epi8(25)));
  const __m128i offset = _mm_setr_epi8('A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0);
  return _mm_add_epi8(v, _mm_shuffle_epi8(offset, range));
}

// The last group of a line with a scalar lookup of its two character
// pairs, which runs beside the vector steps of the line rather than taking
// a whole vector step for one group. The group is bytes 1-3 of the 4 at
// src (x86 only: little-endian).
inline void EncodeGroupScalar(const uint8_t* src, char* out) {
  uint32_t g = LoadBe32(src) & 0xFFFFFF;
  std::memcpy(out, &kBase64Pairs[g >> 12], 2);
  std::memcpy(out + 2, &kBase64Pairs[g & 0xFFF], 2);
}

// 12 bytes from src + skip (skip 0 or 4: the load covers src..src+15).
KELP_BASE64_TARGET inline void EncodeStep128(const uint8_t* src, int skip, char* out) {
  __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  __m128i chars = ToAlphabet(SixBitFields(SpreadGroups(in, skip)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
}

}  // namespace
}  // namespace kelp::base64

#endif  // KELP_BASE64_ENCODE_STEPS_128_H
