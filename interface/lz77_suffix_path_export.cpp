// The test DLL's extra export: int32_t __stdcall
// KelpTestForceLz77SuffixPath(int32_t path) makes every later ZRK_Compress
// that moves to the suffix search use its build (0 plain, 1 SSE2) and
// returns 1, or returns 0 and changes nothing when this processor or build
// lacks it. kelp32.dll itself does not have it.
#include <cstdint>

#include "lz77/suffix_path.h"

extern "C" __attribute__((stdcall)) int32_t KelpTestForceLz77SuffixPath(int32_t path) {
  if (path < 0 || path >= kelp::lz77::kSuffixPathCount) return 0;
  return kelp::lz77::SuffixPathForce(static_cast<kelp::lz77::SuffixPath>(path)) ? 1 : 0;
}
