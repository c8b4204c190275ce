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
    // three groups with the same bytes; each step is checked, decoded and
    // stored (exactly 12 bytes) in turn, which keeps few registers live
    // (32-bit x86 has eight). A line that fails a step has written only
    // the bytes of the clean steps before it, which the portable loop then
    // writes again, the same, from the same characters.
    if (!IsLineBreak(src + 68)) break;
    static constexpr int kAt[5] = {0, 16, 32, 48, 52};
    int k = 0;
    for (; k < 5; ++k) {
      if (!DecodeStep128(src + kAt[k], out + kAt[k] / 4 * 3)) break;
    }
    if (k != 5) break;
  }
  return lines;
}

}  // namespace kelp::base64
#endif
