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

KELP_BASE64_TARGET inline __m128i InvalidAt(const uint8_t* src) {
  __m128i in = Load128(src);
  return Invalid(in, HiNibbles(in));
}

// 16 characters to their 12 bytes at out, then 4 more that the next store
// overwrites.
KELP_BASE64_TARGET inline void DecodeStore16(const uint8_t* src, uint8_t* out) {
  __m128i in = Load128(src);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), DecodeValues(in, HiNibbles(in)));
}

// The same, exactly 12 bytes.
KELP_BASE64_TARGET inline void DecodeStore12(const uint8_t* src, uint8_t* out) {
  __m128i in = Load128(src);
  Store12(out, DecodeValues(in, HiNibbles(in)));
}

}  // namespace

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeLinesSsse3(const uint8_t* src, size_t len,
                                                                     uint8_t* out) {
  size_t lines = 0;
  for (; len >= kLineChars; ++lines, src += kLineChars, len -= kLineChars, out += kLineBytes) {
    // Characters 0-63 checked in four steps, each leaving at once on a
    // character outside the alphabet, and the last group by the scalar
    // tables (which run beside the vector steps); nothing is written unless
    // the whole line is clean. Then each step is loaded again and decoded
    // (few registers stay live: 32-bit x86 has eight) and stored as 16
    // bytes, the last 4 rewritten by the next step; the last step stores
    // exactly its 12.
    if (!IsLineBreak(src + 68)) break;
    if (!NoneSet(InvalidAt(src)) || !NoneSet(InvalidAt(src + 16)) || !NoneSet(InvalidAt(src + 32)) ||
        !NoneSet(InvalidAt(src + 48)))
      break;
    uint32_t last = Group(src + 64);
    if (last & kNotData) break;
    DecodeStore16(src, out);
    DecodeStore16(src + 16, out + 12);
    DecodeStore16(src + 32, out + 24);
    DecodeStore12(src + 48, out + 36);
    Put3(out + 48, last);
  }
  return lines;
}

}  // namespace kelp::base64
#endif
