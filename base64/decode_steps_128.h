// The 128-bit decoding steps: 16 characters classified, turned into 6-bit
// values and packed into 12 bytes. Included by the vector files only, after
// they define KELP_BASE64_TARGET to the instruction set their functions are
// compiled for (SSSE3 or better).
#ifndef KELP_BASE64_DECODE_STEPS_128_H
#define KELP_BASE64_DECODE_STEPS_128_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "base64_group_tables.h"

namespace kelp::base64 {
namespace {

// A character is classified by its two nibbles: the high nibble picks one
// class bit (none for the nibbles outside 2-7), the low-nibble table holds
// the classes in which that low nibble is in the alphabet, and the character
// is in the alphabet exactly when the two share a bit. The low-nibble table
// is indexed by the character itself: a byte 0x80-0xFF finds 0 there.
//   bit 0: high nibble 2, "+" and "/"     bit 1: 3, the digits
//   bit 2: 4 and 6, from "A" and "a"     bit 3: 5 and 7, up to "Z" and "z"
#define KELP_BASE64_HI_NIBBLE_CLASS 0, 0, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0
#define KELP_BASE64_LO_NIBBLE_CLASSES \
  0x0A, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0C, 0x05, 0x04, 0x04, 0x04, 0x05
// The value's offset from the character, by high nibble. "/" takes the
// offset of "+", which makes it 66, the only sum above 63 that an alphabet
// character reaches: an unsigned minimum with 63 sets it right.
#define KELP_BASE64_VALUE_OFFSETS \
  0, 0, 62 - '+', 52 - '0', 0 - 'A', 0 - 'A', 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0
inline constexpr char kBase64HighestValue = 63;
// Per group: the 24-bit value's bytes, first byte (bits 16-23) first.
#define KELP_BASE64_PACK_ORDER 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

// The value, from here on in a register: keeps the compiler from building a
// constant anew inside a loop, where it would cost more than it saves.
template <typename Vector>
KELP_BASE64_TARGET inline Vector InRegister(Vector v) {
  __asm__("" : "+x"(v));
  return v;
}

KELP_BASE64_TARGET inline __m128i HiNibbles(__m128i in) {
  return _mm_and_si128(_mm_srli_epi32(in, 4), _mm_set1_epi8(0x0F));
}

// Zero bytes where the character is not in the alphabet.
KELP_BASE64_TARGET inline __m128i InAlphabet(__m128i in, __m128i hiNibbles) {
  __m128i lo = _mm_shuffle_epi8(_mm_setr_epi8(KELP_BASE64_LO_NIBBLE_CLASSES), in);
  __m128i hi = _mm_shuffle_epi8(_mm_setr_epi8(KELP_BASE64_HI_NIBBLE_CLASS), hiNibbles);
  return _mm_and_si128(lo, hi);
}

// Whether every byte is non-zero.
KELP_BASE64_TARGET inline bool AllSet(__m128i x) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) == 0;
}

// Alphabet characters to 6-bit values, then four values a group to the
// group's 24-bit value, one per 32-bit lane (not yet in byte order).
KELP_BASE64_TARGET inline __m128i DecodeGroups(__m128i in, __m128i hiNibbles) {
  __m128i offset = _mm_shuffle_epi8(_mm_setr_epi8(KELP_BASE64_VALUE_OFFSETS), hiNibbles);
  __m128i values = _mm_min_epu8(_mm_add_epi8(in, offset), _mm_set1_epi8(kBase64HighestValue));
  // c0 * 64 + c1 and c2 * 64 + c3 in 16 bits, then the two 12-bit halves
  // into one 24-bit value per group.
  __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
  return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
}

// The group's three bytes, in the first 12 bytes of the result.
KELP_BASE64_TARGET inline __m128i DecodeValues(__m128i in, __m128i hiNibbles) {
  return _mm_shuffle_epi8(DecodeGroups(in, hiNibbles), _mm_setr_epi8(KELP_BASE64_PACK_ORDER));
}

// Exactly 12 bytes: the caller's buffer may end there.
KELP_BASE64_TARGET inline void Store12(uint8_t* out, __m128i bytes) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
  std::memcpy(out + 8, &tail, 4);
}

// 16 bytes, of which the first 12 are the step's and the last 4 are left
// for the next store to rewrite.
KELP_BASE64_TARGET inline void Store16(uint8_t* out, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

KELP_BASE64_TARGET inline __m128i Load128(const uint8_t* src) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

// 16 characters -> 12 bytes; false, and nothing written, unless all 16 are
// in the alphabet.
KELP_BASE64_TARGET inline bool DecodeStep128(const uint8_t* src, uint8_t* out) {
  __m128i in = Load128(src);
  __m128i hi = HiNibbles(in);
  if (!AllSet(InAlphabet(in, hi))) return false;
  Store12(out, DecodeValues(in, hi));
  return true;
}

// Whether a line of our text ends here: CR LF, in one 16-bit compare.
inline bool IsLineBreak(const uint8_t* p) {
  static constexpr char kCrLf[2] = {'\r', '\n'};
  uint16_t have, want;
  std::memcpy(&have, p, 2);
  std::memcpy(&want, kCrLf, 2);
  return have == want;
}

}  // namespace
}  // namespace kelp::base64

#endif  // KELP_BASE64_DECODE_STEPS_128_H
