// Base64 encoding with SSSE3: four groups (12 bytes -> 16 characters) a
// step, and whole lines of our text. Only these functions are compiled for
// SSSE3.
#include <cstring>

#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("ssse3")
#include "encode_steps_128.h"

namespace kelp::base64 {

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t EncodeBlocksSsse3(const uint8_t* src, size_t readable,
                                                                      size_t groups, char* out) {
  // Each step loads 16 bytes and uses the first 12.
  const StepConstants k = KnownStepConstants();
  size_t done = 0;
  for (; groups - done >= 4 && readable - 3 * done >= 16; done += 4) {
    EncodeStep128(src + 3 * done, 0, out + 4 * done, k);
  }
  return done;
}

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET void EncodeLinesSsse3(const uint8_t* src, size_t lines, char* out) {
  const StepConstants k = KnownStepConstants();
  for (size_t i = 0; i < lines; ++i, src += kLineBytes, out += kLineChars) {
    std::memcpy(out, "\r\n", 2);
    // Groups 0-11 from loads at 0, 12, 24; groups 12-15 from a load that
    // ends inside the line; group 16 with scalar lookups.
    EncodeStep128(src, 0, out + 2, k);
    EncodeStep128(src + 12, 0, out + 18, k);
    EncodeStep128(src + 24, 0, out + 34, k);
    EncodeStep128(src + 32, 4, out + 50, k);
    EncodeGroupScalar(src + 47, out + 66);
  }
}

}  // namespace kelp::base64
#endif
