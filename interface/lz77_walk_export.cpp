// The test DLL's extra export: int32_t __stdcall KelpTestForceLz77Walk(
// int32_t walk) makes every later ZRK_Compress use the bucket search's walk
// (0 plain, 1 SSE2) and returns 1, or returns 0 and changes nothing when
// this processor or build lacks it. kelp32.dll itself does not have it.
#include <cstdint>

#include "lz77/bucket_walk.h"

extern "C" __attribute__((stdcall)) int32_t KelpTestForceLz77Walk(int32_t walk) {
  if (walk < 0 || walk >= kelp::lz77::kBucketWalkPathCount) return 0;
  return kelp::lz77::BucketWalkForcePath(static_cast<kelp::lz77::BucketWalkPath>(walk)) ? 1 : 0;
}
