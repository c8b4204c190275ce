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
struct Constants256 {
  __m256i loSums, hiSums, offsets, nibble, pairWeights, groupWeights, pack;
};

KELP_BASE64_TARGET inline Constants256 MakeConstants256() {
  return {InRegister(Lanes(_mm_setr_epi8(KELP_BASE64_LO_NIBBLE_SUMS))),
          InRegister(Lanes(_mm_setr_epi8(KELP_BASE64_HI_NIBBLE_SUMS))),
          InRegister(Lanes(_mm_setr_epi8(KELP_BASE64_VALUE_OFFSETS))),
          InRegister(_mm256_set1_epi8(0x0F)),
          InRegister(_mm256_set1_epi32(0x01400140)),
          InRegister(_mm256_set1_epi32(0x00011000)),
          InRegister(Lanes(_mm_setr_epi8(KELP_BASE64_PACK_ORDER)))};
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
  const Constants256 k = MakeConstants256();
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

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeLinesAvx2(const uint8_t* src, size_t len,
                                                                    uint8_t* out) {
  const Constants256 k = MakeConstants256();
  size_t lines = 0;
  for (; len >= kLineChars; ++lines, src += kLineChars, len -= kLineChars, out += kLineBytes) {
    // Characters 0-31 and 36-67 in two steps, the group between them by
    // the scalar tables (which run beside the vector steps); nothing is
    // written unless the whole line is clean. Each lane is stored by itself
    // (no lane crossing) as 16 bytes, its last 4 rewritten by the next
    // store, and the last lane as exactly its 12, which end the line.
    if (!IsLineBreak(src + 68)) break;
    __m256i a = Load256(src), b = Load256(src + 36);
    __m256i aSums = ClassSums256(k, a), bSums = ClassSums256(k, b);
    uint32_t mid = Group(src + 32);
    if (!AllInAlphabet256(_mm256_or_si256(aSums, bSums)) || (mid & kNotData) != 0) break;
    __m256i pa = PackLanes256(k, a, aSums), pb = PackLanes256(k, b, bSums);
    Store16(out, _mm256_castsi256_si128(pa));
    Store16(out + 12, _mm256_extracti128_si256(pa, 1));
    StoreLe32(out + 24, mid);  // its fourth byte is rewritten next
    Store16(out + 27, _mm256_castsi256_si128(pb));
    Store12(out + 39, _mm256_extracti128_si256(pb, 1));
  }
  return kLineChars * lines;
}

}  // namespace kelp::base64
#endif
