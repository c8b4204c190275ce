// The SSE2 walk's quick test and measure: the plain walk's quick test, and
// its eight-byte part for four or eight candidates at once; the full
// measure 16 bytes a compare. Included, as bucket_walk_steps.h is, by the
// files that compile the SSE2 walk: bucket_walk_sse2.cpp, and on x86-64,
// which always has SSE2, match_finder.cpp, which runs it inline.
#ifndef KELP_LZ77_BUCKET_WALK_SSE2_H
#define KELP_LZ77_BUCKET_WALK_SSE2_H

#include <emmintrin.h>

#include <bit>

#include "bucket_walk_steps.h"

namespace kelp::lz77 {
namespace {

// The 8 bytes at p in the low half of a vector.
KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE inline __m128i Load8Bytes(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// The 8 bytes at `low` and the 8 at `high` in one vector: on x86-64 from
// two 64-bit loads (which the compiler makes a load and a load into the
// high half), on 32-bit x86 from two vector loads.
KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE inline __m128i Load8And8Bytes(const uint8_t* low, const uint8_t* high) {
#if defined(__x86_64__)
  return _mm_set_epi64x(static_cast<int64_t>(Load64(high)), static_cast<int64_t>(Load64(low)));
#else
  return _mm_unpacklo_epi64(Load8Bytes(low), Load8Bytes(high));
#endif
}

KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE inline __m128i Load16Bytes(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Counts from `i` the bytes that agree at a and b, up to `limit`: 16 bytes
// a compare while 16 remain, then as the plain walk does; out of line too.
struct EqualVectors {
  KELP_NOINLINE KELP_LZ77_WALK_TARGET static int32_t Run(const uint8_t* a, const uint8_t* b, int32_t i, int32_t limit) {
    while (i + 16 <= limit) {
      const __m128i same = _mm_cmpeq_epi8(Load16Bytes(a + i), Load16Bytes(b + i));
      const auto differ = static_cast<uint32_t>(_mm_movemask_epi8(same)) ^ 0xFFFFu;
      if (differ != 0) return i + std::countr_zero(differ);
      i += 16;
    }
    return EqualWords::Run(a, b, i, limit);
  }
};

// The measure of the SSE2 walk: where a register holds 8 bytes, the plain
// walk's (which x86-64 runs as fast); else 16 bytes a compare.
#if defined(__x86_64__)
using Sse2Measure = EqualWords;
#else
using Sse2Measure = EqualVectors;
#endif

#if !defined(__x86_64__)
// Eight bytes of ones, then eight of zeros: the 8 bytes from
// kLeadingOnes + 8 - n hold n bytes of ones first.
alignas(16) constexpr uint8_t kLeadingOnes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

// The plain walk's quick test, and its eight-byte part for four or eight
// candidates at once. x86-64 takes the mask and the wanted bytes from the
// plain test's 64-bit registers and spreads them to vectors where the test
// needs them (which the compiler does once per raise); a 32-bit build,
// where they would take two registers each and reach a vector through the
// stack, loads them into vectors of its own from memory.
class GroupTest {
 public:
  static constexpr bool kGroups = true;

#if defined(__x86_64__)
  KELP_LZ77_WALK_TARGET explicit GroupTest(const uint8_t* current) : words_(current) {}
#else
  KELP_LZ77_WALK_TARGET explicit GroupTest(const uint8_t* current) : words_(current), current_(current) {
    Keep(2);
  }
#endif

  KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE bool MayBeat(const uint8_t* candidate) const {
    return words_.MayBeat(candidate);
  }

  KELP_LZ77_WALK_TARGET bool TakesAllEight() const { return From() > 0; }

  KELP_LZ77_WALK_TARGET void Raise(int32_t bestLen) {
    words_.Raise(bestLen);
#if !defined(__x86_64__)
    Keep(bestLen);
#endif
  }

  // How many of the `count` (4 or 8) candidates at window offsets
  // o[0 .. count - 1], from the newest (o[count - 1]) down, fail the
  // eight-byte part of the test before one passes it: count when none
  // passes. A load beyond the window (of a candidate that the cap passes
  // over) still lies in the input.
  // `full`: whether the test takes all eight bytes (From() > 0), so that
  // no mask is needed.
  template <int count, bool full = false>
  KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE uint32_t NewestFailingOf(const uint8_t* window,
                                                                    const uint16_t* o) const {
    static_assert(count == 4 || count == 8);
    const uint8_t* at = window + From();
    const __m128i mask = MaskVector();
    const __m128i want = WantVector();
    // A byte for each half of 4 bytes, two a candidate, in order.
    const __m128i low = _mm_packs_epi32(Two<full>(at, o, mask, want), Two<full>(at, o + 2, mask, want));
    const __m128i high = count == 8
                             ? _mm_packs_epi32(Two<full>(at, o + 4, mask, want), Two<full>(at, o + 6, mask, want))
                             : _mm_setzero_si128();
    return NewestFailing(static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high))), count);
  }

 private:
  // For the candidates at o[0] and o[1], whether each half of their tested
  // bytes agrees: a lane of 32 bits each, all ones where it does.
  template <bool full>
  KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE static __m128i Two(const uint8_t* at, const uint16_t* o, __m128i mask,
                                                              __m128i want) {
    const __m128i bytes = Load8And8Bytes(at + o[0], at + o[1]);
    return _mm_cmpeq_epi32(full ? bytes : _mm_and_si128(bytes, mask), want);
  }

  // From the mask of halves that pass (bits 2i and 2i + 1 for candidate i
  // of n): how many candidates from the newest down fail before one passes.
  KELP_LZ77_WALK_TARGET KELP_ALWAYS_INLINE static uint32_t NewestFailing(uint32_t halves, uint32_t n) {
    const uint32_t passing = halves & (halves >> 1) & 0x5555u;
    if (passing == 0) return n;
    return n - 1 - static_cast<uint32_t>(31 - std::countl_zero(passing)) / 2;
  }

#if defined(__x86_64__)
  KELP_LZ77_WALK_TARGET int32_t From() const { return words_.From(); }
  KELP_LZ77_WALK_TARGET __m128i MaskVector() const { return _mm_set1_epi64x(static_cast<int64_t>(words_.Mask())); }
  KELP_LZ77_WALK_TARGET __m128i WantVector() const { return _mm_set1_epi64x(static_cast<int64_t>(words_.Want())); }
  WordTest words_;
#else
  // The bytes that the test of bestLen takes, as vectors.
  KELP_LZ77_WALK_TARGET void Keep(int32_t bestLen) {
    const TestedBytes bytes = BytesTested(bestLen);
    from_ = bytes.from;
    const __m128i mask = Load8Bytes(kLeadingOnes + 8 - bytes.count);
    const __m128i want = _mm_and_si128(Load8Bytes(current_ + from_), mask);
    mask_ = _mm_unpacklo_epi64(mask, mask);
    want_ = _mm_unpacklo_epi64(want, want);
  }
  KELP_LZ77_WALK_TARGET int32_t From() const { return from_; }
  KELP_LZ77_WALK_TARGET __m128i MaskVector() const { return mask_; }
  KELP_LZ77_WALK_TARGET __m128i WantVector() const { return want_; }
  __m128i mask_;
  __m128i want_;
  WordTest words_;
  const uint8_t* current_;
  int32_t from_ = 0;
#endif
};

}  // namespace
}  // namespace kelp::lz77

#endif  // KELP_LZ77_BUCKET_WALK_SSE2_H
