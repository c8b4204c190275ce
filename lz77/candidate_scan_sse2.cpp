// The second build of the scan of candidate ranges, with SSE2, on 32-bit
// x86 (sse2_build.h; the build compiles this file with -msse2).
#define KELP_LZ77_IN_SSE2_BUILD 1
#include "sse2_build.h"

#if defined(KELP_LZ77_SSE2_SECOND_BUILD)
#include "candidate_scan.h"

namespace kelp::lz77::sse2 {

// Declared for the first build in suffix_path.h, which this build does not
// include.
uint32_t ScanLargestAtMost(const uint16_t* v, uint32_t count, uint32_t bound, uint32_t start) {
  return LargestAtMost(v, count, bound, start);
}

}  // namespace kelp::lz77::sse2
#endif
