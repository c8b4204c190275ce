// Base64 encoding with AVX2: eight groups (24 bytes -> 32 characters) a
// step, and whole lines of our text. Only these functions are compiled for
// AVX2.
#include <cstring>

#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("avx2")
#include "encode_steps_128.h"

namespace kelp::base64 {
namespace {

// The 128-bit step on both lanes: 12 bytes from lo + loSkip in the low
// lane, 12 from hi + hiSkip in the high lane, 32 characters out.
KELP_BASE64_TARGET inline void EncodeStep256(const uint8_t* lo, int loSkip, const uint8_t* hi, int hiSkip,
                                             char* out) {
  __m256i in = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
  const __m256i order = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                         1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  __m256i skip = _mm256_inserti128_si256(_mm256_set1_epi8(static_cast<char>(loSkip)),
                                         _mm_set1_epi8(static_cast<char>(hiSkip)), 1);
  __m256i spread = _mm256_shuffle_epi8(in, _mm256_add_epi8(order, skip));
  __m256i f02 = _mm256_mulhi_epu16(_mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)),
                                   _mm256_set1_epi32(0x04000040));
  __m256i f13 = _mm256_mullo_epi16(_mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)),
                                   _mm256_set1_epi32(0x01000010));
  __m256i v = _mm256_or_si256(f02, f13);
  __m256i range = _mm256_sub_epi8(_mm256_subs_epu8(v, _mm256_set1_epi8(51)), _mm256_cmpgt_epi8(v, _mm256_set1_epi8(25)));
  const __m256i offset = _mm256_broadcastsi128_si256(
      _mm_setr_epi8('A', 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                    '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 0, 0));
  __m256i chars = _mm256_add_epi8(v, _mm256_shuffle_epi8(offset, range));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
}

}  // namespace

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t EncodeBlocksAvx2(const uint8_t* src, size_t readable,
                                                                     size_t groups, char* out) {
  size_t done = 0;
  // A step reads 28 bytes: loads at 0 and 12.
  for (; groups - done >= 8 && readable - 3 * done >= 28; done += 8) {
    const uint8_t* s = src + 3 * done;
    EncodeStep256(s, 0, s + 12, 0, out + 4 * done);
  }
  for (; groups - done >= 4 && readable - 3 * done >= 16; done += 4) EncodeStep128(src + 3 * done, 0, out + 4 * done);
  return done;
}

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET void EncodeLinesAvx2(const uint8_t* src, size_t lines, char* out) {
  for (size_t i = 0; i < lines; ++i, src += kLineBytes, out += kLineChars) {
    std::memcpy(out, "\r\n", 2);
    // Groups 0-15 from loads at 0, 12, 24 and 32 (its last 12 bytes), then
    // group 16 with scalar lookups.
    EncodeStep256(src, 0, src + 12, 0, out + 2);
    EncodeStep256(src + 24, 0, src + 32, 4, out + 34);
    EncodeGroupScalar(src + 47, out + 66);
  }
}

}  // namespace kelp::base64
#endif
