// Base64 decoding with SSSE3: 16 alphabet characters -> 12 bytes a step,
// and whole lines of our text. Only these functions are compiled for SSSE3.
#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("ssse3")
#include "decode_steps_128.h"

namespace kelp::base64 {

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeBlocksSsse3(const uint8_t* src, size_t len,
                                                                      uint8_t* out) {
  size_t done = 0;
  for (; len - done >= 16 && DecodeStep128(src + done, out); done += 16) out += 12;
  return done;
}

namespace {

KELP_BASE64_TARGET inline __m128i Load128(const uint8_t* src) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

}  // namespace

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeLinesSsse3(const uint8_t* src, size_t len,
                                                                     uint8_t* out) {
  const uint8_t* const start = src;
  for (; len >= kLineChars && IsLineBreak(src + 68); src += kLineChars, len -= kLineChars, out += kLineBytes) {
    // Characters 0-63 in four steps, each checked and decoded in one pass,
    // and the last group by the scalar tables (which run beside the vector
    // steps). A step is stored as 16 bytes only once the next one is known
    // clean (its last 4 bytes are the next step's to rewrite); the step
    // before a character outside the alphabet stores exactly its 12.
    const uint32_t last = Group(src + 64);
    __m128i in = Load128(src), hi = HiNibbles(in);
    if (!NoneSet(Invalid(in, hi))) break;
    __m128i done = DecodeValues(in, hi);
    for (int step = 1; step < 4; ++step) {
      in = Load128(src + 16 * step);
      hi = HiNibbles(in);
      if (!NoneSet(Invalid(in, hi))) {
        Store12(out + 12 * (step - 1), done);
        return static_cast<size_t>(src - start) + 16 * static_cast<size_t>(step);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * (step - 1)), done);
      done = DecodeValues(in, hi);
    }
    Store12(out + 36, done);
    if (last & kNotData) return static_cast<size_t>(src - start) + 64;
    Put3(out + 48, last);
  }
  return static_cast<size_t>(src - start);
}

}  // namespace kelp::base64
#endif
