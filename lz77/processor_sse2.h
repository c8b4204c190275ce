// Whether the processor running the code has SSE2: always on x86-64, by
// CPUID on 32-bit x86, never elsewhere. The choosers of the match searches'
// code read it once each.
#ifndef KELP_LZ77_PROCESSOR_SSE2_H
#define KELP_LZ77_PROCESSOR_SSE2_H

#if defined(__i386__)
#include <cpuid.h>
#endif

namespace kelp::lz77 {

inline bool ProcessorHasSse2() {
#if defined(__x86_64__)
  return true;
#elif defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE2) != 0;
#else
  return false;
#endif
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_PROCESSOR_SSE2_H
