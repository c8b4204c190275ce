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
#include "base64_alphabet.h"
#include "base64_kernels.h"
#include "base64_pairs.h"

namespace kelp::base64 {
namespace {

// How a step finds, for each 6-bit value v, the range of the alphabet it
// falls in (capitals, small letters, digits, "+", "/"), whose offset to the
// character a table lookup then adds.
enum class RangeIndex {
  // v - 51 (saturating) and v > 25, side by side, then joined: the shortest
  // dependency, for the three-operand instructions of AVX.
  kTwoTests,
  // Three dependent steps on one copy of v: v - 26 (signed, saturating),
  // at most 38, at least 25. With the two-operand instructions of SSSE3,
  // where each further use of v costs a register copy, one copy fewer: 16
  // instructions a step instead of 17 (measured 3-4% faster, on x86-64 and
  // under Wine, and 8% slower with AVX).
  kChain,
};

// The scalar model of each index: the byte the vector steps compute for v,
// of which the lookup uses bit 7 (set: 0) and the low 4 bits.
constexpr int RangeIndexByte(RangeIndex r, int v) {
  if (r == RangeIndex::kTwoTests) return ((v > 51 ? v - 51 : 0) + (v > 25 ? 1 : 0)) & 0xFF;
  int t = v - 26 < -128 ? -128 : v - 26;  // psubsb
  t &= 0xFF;
  t = t < 38 ? t : 38;                    // pminub
  return t > 25 ? t : 25;                 // pmaxub
}

// The constants of a 128-bit step, read once by each loop.
template <RangeIndex r>
struct StepConstants {
  __m128i order[2];  // the spread for skip 0 and for skip 4
  __m128i mask02, mul02, mask13, mul13;  // mask13 applies after its multiply
  __m128i index[3];  // the operands of the range index, in order
  __m128i rangeOffset;
};

// Their bytes, in the order of StepConstants.
struct alignas(16) StepConstantBytes {
  uint8_t v[10][16];
};

// The range offsets by the low 4 bits of the index, from the scalar model:
// each slot must hold one offset, and no index may set bit 7 (which would
// make the lookup give 0).
struct RangeOffsets {
  uint8_t bytes[16];
  bool valid;
};

constexpr RangeOffsets MakeRangeOffsets(RangeIndex r) {
  RangeOffsets t{{}, true};
  bool used[16] = {};
  for (int v = 0; v < 64; ++v) {
    int index = RangeIndexByte(r, v);
    int slot = index & 15;
    uint8_t offset = static_cast<uint8_t>(Base64Alphabet[v] - v);
    if ((index & 0x80) != 0 || (used[slot] && t.bytes[slot] != offset)) t.valid = false;
    used[slot] = true;
    t.bytes[slot] = offset;
  }
  return t;
}

static_assert(MakeRangeOffsets(RangeIndex::kTwoTests).valid && MakeRangeOffsets(RangeIndex::kChain).valid);

template <RangeIndex r>
constexpr StepConstantBytes MakeStepConstantBytes() {
  StepConstantBytes t{};
  // Each 32-bit lane gets its group's bytes as b1 b0 b2 b1, so that the two
  // 16-bit halves hold b0:b1 and b1:b2 with the 6-bit fields at known
  // places; for skip 4 the groups are bytes 4-15.
  const uint8_t order[16] = {1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10};
  // Fields 0 and 2: bits 10-15 of the low half, 6-11 of the high half,
  // moved down by a high multiply (x * 2^6 >> 16, x * 2^10 >> 16). Fields
  // 1 and 3: bits 4-9 of the low half, 0-5 of the high half, moved up into
  // bits 8-13 by a low multiply (x * 2^4, x * 2^8), which drops the bits
  // above them, the rest then masked off.
  const uint32_t fields[4] = {0x0FC0FC00, 0x04000040, 0x3F003F00, 0x01000010};
  const uint8_t index[3] = {static_cast<uint8_t>(r == RangeIndex::kTwoTests ? 51 : 26),
                            static_cast<uint8_t>(r == RangeIndex::kTwoTests ? 25 : 38),
                            static_cast<uint8_t>(r == RangeIndex::kTwoTests ? 0 : 25)};
  const RangeOffsets offsets = MakeRangeOffsets(r);
  for (int i = 0; i < 16; ++i) {
    t.v[0][i] = order[i];
    t.v[1][i] = static_cast<uint8_t>(order[i] + 4);
    for (int f = 0; f < 4; ++f) t.v[2 + f][i] = static_cast<uint8_t>(fields[f] >> (8 * (i % 4)));
    for (int j = 0; j < 3; ++j) t.v[6 + j][i] = index[j];
    t.v[9][i] = offsets.bytes[i];
  }
  return t;
}

template <RangeIndex r>
inline constexpr StepConstantBytes kStepConstantBytes = MakeStepConstantBytes<r>();

KELP_BASE64_TARGET inline __m128i LoadConstant(const uint8_t (&bytes)[16]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

template <RangeIndex r>
KELP_BASE64_TARGET inline StepConstants<r> StepConstantsAt(const StepConstantBytes* t) {
  StepConstants<r> k;
  k.order[0] = LoadConstant(t->v[0]);
  k.order[1] = LoadConstant(t->v[1]);
  k.mask02 = LoadConstant(t->v[2]);
  k.mul02 = LoadConstant(t->v[3]);
  k.mask13 = LoadConstant(t->v[4]);
  k.mul13 = LoadConstant(t->v[5]);
  for (int j = 0; j < 3; ++j) k.index[j] = LoadConstant(t->v[6 + j]);
  k.rangeOffset = LoadConstant(t->v[9]);
  return k;
}

// The constants as values the optimizer knows, which it places as it sees
// fit: with SSSE3, in its constant pool (and, on i686 with its eight
// registers, mostly as memory operands of the steps).
template <RangeIndex r>
KELP_BASE64_TARGET inline StepConstants<r> KnownStepConstants() {
  return StepConstantsAt<r>(&kStepConstantBytes<r>);
}

// The constants loaded from the table, whose address is hidden from the
// optimizer. Knowing the values, with AVX2 enabled it would build several
// through general registers and broadcasts, which a short call has to wait
// for before its first step.
template <RangeIndex r>
KELP_BASE64_TARGET inline StepConstants<r> LoadedStepConstants() {
  const StepConstantBytes* t = &kStepConstantBytes<r>;
  __asm__("" : "+r"(t));
  return StepConstantsAt<r>(t);
}

template <RangeIndex r>
KELP_BASE64_TARGET inline __m128i SpreadGroups(__m128i in, int skip, const StepConstants<r>& k) {
  return _mm_shuffle_epi8(in, k.order[skip / 4]);
}

// The four 6-bit values of each group, one per byte, first in the low byte,
// for n vectors at once. The steps of a line go through each stage
// together: the multiplies of one step then overlap the others' work, which
// measured 5-6% faster with AVX2 on x86-64 than one step after the other.
template <int n, RangeIndex r>
KELP_BASE64_TARGET KELP_ALWAYS_INLINE inline void SixBitFields(__m128i (&x)[n], const StepConstants<r>& k) {
  __m128i f02[n];
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) f02[i] = _mm_and_si128(x[i], k.mask02);
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) x[i] = _mm_mullo_epi16(x[i], k.mul13);
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) f02[i] = _mm_mulhi_epu16(f02[i], k.mul02);
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) x[i] = _mm_or_si128(f02[i], _mm_and_si128(x[i], k.mask13));
}

// 6-bit values to alphabet characters: each range of the alphabet is its
// value plus one offset, picked by a table lookup on the range index.
template <RangeIndex r>
KELP_BASE64_TARGET inline __m128i ToAlphabet(__m128i v, const StepConstants<r>& k) {
  __m128i range;
  if constexpr (r == RangeIndex::kTwoTests) {
    // 0 for the capitals (0..25), 1 for 26..51, 2..11 for the digits, 12
    // for 62, 13 for 63 (subtracting the all-ones of v > 25 adds 1).
    range = _mm_sub_epi8(_mm_subs_epu8(v, k.index[0]), _mm_cmpgt_epi8(v, k.index[1]));
  } else {
    // 38 for the capitals (v - 26 saturates below 0, the minimum cuts it
    // to 38), 25 for 26..51, 26..37 for 52..63: slots 6, 9, 10-15 and 0-5.
    range = _mm_max_epu8(_mm_min_epu8(_mm_subs_epi8(v, k.index[0]), k.index[1]), k.index[2]);
  }
  return _mm_add_epi8(v, _mm_shuffle_epi8(k.rangeOffset, range));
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

KELP_BASE64_TARGET inline __m128i Load128(const uint8_t* src) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

KELP_BASE64_TARGET inline void Store128(char* out, __m128i chars) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
}

// 12 bytes from src + skip (skip 0 or 4: the load covers src..src+15).
template <RangeIndex r>
KELP_BASE64_TARGET inline void EncodeStep128(const uint8_t* src, int skip, char* out, const StepConstants<r>& k) {
  __m128i x[1] = {SpreadGroups(Load128(src), skip, k)};
  SixBitFields(x, k);
  Store128(out, ToAlphabet(x[0], k));
}

// The steps of a line that go through each stage together. With the eight
// vector registers of 32-bit x86, one at a time: four together would load
// every constant anew for each use (2.8x -> 2.4x the portable path under
// Wine).
inline constexpr int kStepsTogether = sizeof(void*) >= 8 ? 4 : 1;

// The loops of a path, with the constants its file chooses how to get.
// Each step loads 16 bytes and uses the first 12.
template <RangeIndex r>
KELP_BASE64_TARGET KELP_ALWAYS_INLINE inline size_t EncodeBlocks128(const uint8_t* src, size_t readable,
                                                                    size_t groups, char* out,
                                                                    const StepConstants<r>& k) {
  size_t done = 0;
  for (; groups - done >= 4 && readable - 3 * done >= 16; done += 4) {
    EncodeStep128(src + 3 * done, 0, out + 4 * done, k);
  }
  return done;
}

template <RangeIndex r>
KELP_BASE64_TARGET KELP_ALWAYS_INLINE inline void EncodeLines128(const uint8_t* src, size_t lines, char* out,
                                                                 const StepConstants<r>& k) {
  for (size_t i = 0; i < lines; ++i, src += kLineBytes, out += kLineChars) {
    std::memcpy(out, "\r\n", 2);
    // Groups 0-11 from loads at 0, 12, 24; groups 12-15 from a load that
    // ends inside the line; group 16 with scalar lookups.
#pragma GCC unroll 4
    for (int first = 0; first < 4; first += kStepsTogether) {
      __m128i x[kStepsTogether];
#pragma GCC unroll 4
      for (int i = 0; i < kStepsTogether; ++i) {
        int step = first + i;
        x[i] = SpreadGroups(Load128(src + (step < 3 ? 12 * step : 32)), step < 3 ? 0 : 4, k);
      }
      SixBitFields(x, k);
#pragma GCC unroll 4
      for (int i = 0; i < kStepsTogether; ++i) Store128(out + 2 + 16 * (first + i), ToAlphabet(x[i], k));
    }
    EncodeGroupScalar(src + 47, out + 66);
  }
}

}  // namespace
}  // namespace kelp::base64

#endif  // KELP_BASE64_ENCODE_STEPS_128_H
