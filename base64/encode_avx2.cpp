// Base64 encoding with AVX2 enabled: the 128-bit steps of the SSSE3 loops
// in VEX form, and whole lines of our text. On processors that split 256-bit
// operations in two halves, 256-bit steps are slower: each takes two 12-byte
// loads joined by an insert, and its line takes unaligned 32-byte stores.
// Lines four at a time, as 17 contiguous steps with the three that straddle
// a break stored around it, measured 5% slower on such a processor (Zen 1):
// the vector units are what limits, and the scalar last group of each line
// runs beside them on the integer units. Only these functions are compiled
// for AVX2.
#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("avx2")
#include "encode_steps_128.h"

namespace kelp::base64 {

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t EncodeBlocksAvx2(const uint8_t* src, size_t readable,
                                                                      size_t groups, char* out) {
  return EncodeBlocks128(src, readable, groups, out, LoadedStepConstants<RangeIndex::kTwoTests>());
}

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET void EncodeLinesAvx2(const uint8_t* src, size_t lines, char* out) {
  EncodeLines128(src, lines, out, LoadedStepConstants<RangeIndex::kTwoTests>());
}

}  // namespace kelp::base64
#endif
