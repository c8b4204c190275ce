// The second build of the suffix sort and the prefix lengths, with SSE2, on
// 32-bit x86 (sse2_build.h; the build compiles this file with -msse2).
#define KELP_LZ77_IN_SSE2_BUILD 1
#include "sse2_build.h"

#if defined(KELP_LZ77_SSE2_SECOND_BUILD)
#include "suffix_array.cpp"
#endif
