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

// A character is classified by one byte, the sum (mod 256) of an entry for
// its low nibble and one for its high nibble. The sum's top bit is set
// exactly when the character is not in the alphabet; for one that is, the
// sum's low nibble names the offset from character to value:
//   0 "+"   1 "/"   2 "0"-"9"   3 "A"-"N", "P"-"Z"   4 "O"   6 "a"-"n", "p"-"z"   7 "o"
// The entries' high nibbles do the check: with the low nibbles ordered
//   0 < 1-9 < A < C-E < B, F    (high nibbles 1, 2, 3, 4, 5)
// each high nibble's alphabet characters have the low nibbles of one end
// of that order, and its entry moves exactly those below 8 (mod 16). The
// low-nibble table is indexed by the character itself: a byte 0x80-0xFF
// finds 0 there, and its high nibble's entry, 0x80, alone is the sum. The
// entries' low nibbles add up to the offset names without a carry.
#define KELP_BASE64_LO_NIBBLE_SUMS \
  0x10, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x30, 0x50, 0x40, 0x40, 0x40, 0x51
#define KELP_BASE64_HI_NIBBLE_SUMS \
  0x80, 0x80, 0xB0, 0x52, 0xE3, 0x43, 0xE6, 0x46, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80
// By offset name: the value's offset from the character.
#define KELP_BASE64_VALUE_OFFSETS \
  62 - '+', 63 - '/', 52 - '0', 0 - 'A', 0 - 'A', 0, 26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0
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

// Each character's class sum (see above).
KELP_BASE64_TARGET inline __m128i ClassSums(__m128i in, __m128i hiNibbles) {
  return _mm_add_epi8(_mm_shuffle_epi8(_mm_setr_epi8(KELP_BASE64_LO_NIBBLE_SUMS), in),
                      _mm_shuffle_epi8(_mm_setr_epi8(KELP_BASE64_HI_NIBBLE_SUMS), hiNibbles));
}

// Whether no class sum (or sums OR-ed together) has its top bit set.
KELP_BASE64_TARGET inline bool AllInAlphabet(__m128i sums) { return _mm_movemask_epi8(sums) == 0; }

// Alphabet characters to 6-bit values, then four values a group to the
// group's 24-bit value, one per 32-bit lane (not yet in byte order).
KELP_BASE64_TARGET inline __m128i DecodeGroups(__m128i in, __m128i sums) {
  __m128i values = _mm_add_epi8(in, _mm_shuffle_epi8(_mm_setr_epi8(KELP_BASE64_VALUE_OFFSETS), sums));
  // c0 * 64 + c1 and c2 * 64 + c3 in 16 bits, then the two 12-bit halves
  // into one 24-bit value per group.
  __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
  return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
}

// The group's three bytes, in the first 12 bytes of the result.
KELP_BASE64_TARGET inline __m128i DecodeValues(__m128i in, __m128i sums) {
  return _mm_shuffle_epi8(DecodeGroups(in, sums), _mm_setr_epi8(KELP_BASE64_PACK_ORDER));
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
  __m128i sums = ClassSums(in, HiNibbles(in));
  if (!AllInAlphabet(sums)) return false;
  Store12(out, DecodeValues(in, sums));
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
