// Base64 encoding with SSSE3: four groups (12 bytes -> 16 characters) a
// step, and whole lines of our text. Only these functions are compiled for
// SSSE3.
#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("ssse3")
#include "encode_steps_128.h"

namespace kelp::base64 {

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t EncodeBlocksSsse3(const uint8_t* src, size_t readable,
                                                                      size_t groups, char* out) {
  return EncodeBlocks128(src, readable, groups, out, KnownStepConstants<RangeIndex::kChain>());
}

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET void EncodeLinesSsse3(const uint8_t* src, size_t lines, char* out) {
  EncodeLines128(src, lines, out, KnownStepConstants<RangeIndex::kChain>());
}

}  // namespace kelp::base64
#endif
