// Base64 decoding with AVX2: 32 alphabet characters -> 24 bytes a step,
// and whole lines of our text. Only these functions are compiled for AVX2.
#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("avx2")
#include "decode_steps_128.h"

namespace kelp::base64 {
namespace {

KELP_BASE64_TARGET inline __m256i Lanes(__m128i lane) { return _mm256_broadcastsi128_si256(lane); }

// The constants of the 128-bit steps on both lanes, made once per call.
// `pinned`: kept in registers from here on (see InRegister), for a loop
// with enough work per step to need them all there; otherwise the compiler
// places them, which costs a short call nothing when its loop does not run.
struct Constants256 {
  __m256i loSums, hiSums, offsets, nibble, pairWeights, groupWeights, pack;
};

template <bool pinned>
KELP_BASE64_TARGET inline __m256i Constant(__m256i v) {
  if constexpr (pinned) return InRegister(v);
  return v;
}

template <bool pinned>
KELP_BASE64_TARGET inline Constants256 MakeConstants256() {
  return {Constant<pinned>(Lanes(_mm_setr_epi8(KELP_BASE64_LO_NIBBLE_SUMS))),
          Constant<pinned>(Lanes(_mm_setr_epi8(KELP_BASE64_HI_NIBBLE_SUMS))),
          Constant<pinned>(Lanes(_mm_setr_epi8(KELP_BASE64_VALUE_OFFSETS))),
          Constant<pinned>(_mm256_set1_epi8(0x0F)),
          Constant<pinned>(_mm256_set1_epi32(0x01400140)),
          Constant<pinned>(_mm256_set1_epi32(0x00011000)),
          Constant<pinned>(Lanes(_mm_setr_epi8(KELP_BASE64_PACK_ORDER)))};
}

// The 128-bit steps on both lanes.
KELP_BASE64_TARGET inline __m256i ClassSums256(const Constants256& k, __m256i in) {
  __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(in, 4), k.nibble);
  return _mm256_add_epi8(_mm256_shuffle_epi8(k.loSums, in), _mm256_shuffle_epi8(k.hiSums, hiNibbles));
}

KELP_BASE64_TARGET inline bool AllInAlphabet256(__m256i sums) { return _mm256_movemask_epi8(sums) == 0; }

// The bytes of each 128-bit lane's groups in the lane's first 12 bytes.
KELP_BASE64_TARGET inline __m256i PackLanes256(const Constants256& k, __m256i in, __m256i sums) {
  __m256i values = _mm256_add_epi8(in, _mm256_shuffle_epi8(k.offsets, sums));
  __m256i groups = _mm256_madd_epi16(_mm256_maddubs_epi16(values, k.pairWeights), k.groupWeights);
  return _mm256_shuffle_epi8(groups, k.pack);
}

// 24 bytes: 12 from each lane, moved together in the low 24 bytes.
KELP_BASE64_TARGET inline __m256i DecodeValues256(const Constants256& k, __m256i in, __m256i sums) {
  return _mm256_permutevar8x32_epi32(PackLanes256(k, in, sums), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

// Exactly 24 bytes: the caller's buffer may end there.
KELP_BASE64_TARGET inline void Store24(uint8_t* out, __m256i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
}

KELP_BASE64_TARGET inline __m256i Load256(const uint8_t* src) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
}

}  // namespace

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeBlocksAvx2(const uint8_t* src, size_t len,
                                                                     uint8_t* out) {
  const Constants256 k = MakeConstants256<false>();
  size_t done = 0;
  for (; len - done >= 32; done += 32, out += 24) {
    __m256i in = Load256(src + done);
    __m256i sums = ClassSums256(k, in);
    if (!AllInAlphabet256(sums)) {
      // A clean first half is still taken; its check is already made.
      if (AllInAlphabet(_mm256_castsi256_si128(sums))) {
        Store12(out, DecodeValues(_mm256_castsi256_si128(in), _mm256_castsi256_si128(sums)));
        done += 16;
      }
      return done;
    }
    Store24(out, DecodeValues256(k, in, sums));
  }
  for (; len - done >= 16 && DecodeStep128(src + done, out); done += 16) out += 12;
  return done;
}

namespace {

// A line in two steps, characters 0-31 and 36-67, and the group between
// them by the scalar tables (which run beside the vector steps): its bytes
// by lane, decoded before the line is known clean, and its check.
struct DecodedLine {
  __m256i a, b;  // each lane's 12 bytes in its first 12
  __m256i sums;  // top bits set where a character is not in the alphabet
  uint32_t mid;
};

KELP_BASE64_TARGET inline DecodedLine DecodeLine(const Constants256& k, const uint8_t* src) {
  const __m256i a = Load256(src), b = Load256(src + 36);
  const __m256i aSums = ClassSums256(k, a), bSums = ClassSums256(k, b);
  return {PackLanes256(k, a, aSums), PackLanes256(k, b, bSums), _mm256_or_si256(aSums, bSums), Group(src + 32)};
}

// A clean line's 51 bytes. Each lane is stored by itself (no lane
// crossing) as 16 bytes, its last 4 rewritten by the next store; with
// `exact` the last lane stores exactly its 12, which end the line,
// otherwise 16 too, for the next line to rewrite.
template <bool exact>
KELP_BASE64_TARGET inline void StoreLine(const DecodedLine& l, uint8_t* out) {
  Store16(out, _mm256_castsi256_si128(l.a));
  Store16(out + 12, _mm256_extracti128_si256(l.a, 1));
  StoreLe32(out + 24, l.mid);  // its fourth byte is rewritten next
  Store16(out + 27, _mm256_castsi256_si128(l.b));
  if constexpr (exact) {
    Store12(out + 39, _mm256_extracti128_si256(l.b, 1));
  } else {
    Store16(out + 39, _mm256_extracti128_si256(l.b, 1));
  }
}

KELP_BASE64_TARGET inline bool Clean(const DecodedLine& l) {
  return AllInAlphabet256(l.sums) && (l.mid & kNotData) == 0;
}

}  // namespace

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeLinesAvx2(const uint8_t* src, size_t len,
                                                                    uint8_t* out) {
  const uint8_t* const start = src;
#if defined(__x86_64__)
  // Two lines a step while both are clean: one check for the two, and the
  // first line's last store may spill into the second's bytes. Nothing is
  // written for a pair unless both are clean.
  const Constants256 k = MakeConstants256<true>();
  for (; len >= 2 * kLineChars && IsLineBreak(src + 68) && IsLineBreak(src + 68 + kLineChars);
       src += 2 * kLineChars, len -= 2 * kLineChars, out += 2 * kLineBytes) {
    const DecodedLine first = DecodeLine(k, src), second = DecodeLine(k, src + kLineChars);
    if (!AllInAlphabet256(_mm256_or_si256(first.sums, second.sums)) || ((first.mid | second.mid) & kNotData) != 0)
      break;
    StoreLine<false>(first, out);
    StoreLine<true>(second, out + kLineBytes);
  }
  // The last line, or the first of a pair that was not clean.
  if (len >= kLineChars && IsLineBreak(src + 68)) {
    const DecodedLine line = DecodeLine(k, src);
    if (Clean(line)) {
      StoreLine<true>(line, out);
      src += kLineChars;
    }
  }
#else
  // With 8 vector registers (i686) neither a pair of lines nor the seven
  // constants fit beside a line's data: a line a step, each checked before
  // it is decoded, and the constants placed by the compiler.
  const Constants256 k = MakeConstants256<false>();
  for (; len >= kLineChars && IsLineBreak(src + 68); src += kLineChars, len -= kLineChars, out += kLineBytes) {
    const __m256i a = Load256(src), b = Load256(src + 36);
    const __m256i aSums = ClassSums256(k, a), bSums = ClassSums256(k, b);
    const uint32_t mid = Group(src + 32);
    if (!AllInAlphabet256(_mm256_or_si256(aSums, bSums)) || (mid & kNotData) != 0) break;
    StoreLine<true>({PackLanes256(k, a, aSums), PackLanes256(k, b, bSums), aSums, mid}, out);
  }
#endif
  return static_cast<size_t>(src - start);
}

}  // namespace kelp::base64
#endif
