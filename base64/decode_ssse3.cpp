// Base64 decoding with SSSE3: 16 alphabet characters -> 12 bytes a step,
// and whole lines of our text. Only these functions are compiled for SSSE3.
#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET __attribute__((target("ssse3")))
#include "decode_steps_128.h"

namespace kelp::base64 {

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeBlocksSsse3(const uint8_t* src, size_t len,
                                                                      uint8_t* out) {
  size_t done = 0;
  for (; len - done >= 16 && DecodeStep128(src + done, out); done += 16) out += 12;
  return done;
}

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeLinesSsse3(const uint8_t* src, size_t len,
                                                                     uint8_t* out) {
  size_t lines = 0;
  for (; len >= kLineChars; ++lines, src += kLineChars, len -= kLineChars, out += kLineBytes) {
    // Characters 0-63 in four steps and 52-67 in a fifth, which rewrites
    // three groups with the same bytes; nothing is written unless the
    // whole line is clean.
    __m128i in[5];
    __m128i hi[5];
    __m128i bad = _mm_setzero_si128();
    for (int k = 0; k < 5; ++k) {
      in[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + (k < 4 ? 16 * k : 52)));
      hi[k] = HiNibbles(in[k]);
      bad = _mm_or_si128(bad, Invalid(in[k], hi[k]));
    }
    if (!NoneSet(bad) || !IsLineBreak(src + 68)) break;
    // The first three steps store 16 bytes, their last 4 rewritten by the
    // next step; the last two store exactly 12, inside the line's 51.
    for (int k = 0; k < 3; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * k), DecodeValues(in[k], hi[k]));
    }
    Store12(out + 36, DecodeValues(in[3], hi[3]));
    Store12(out + 39, DecodeValues(in[4], hi[4]));
  }
  return lines;
}

}  // namespace kelp::base64
#endif
