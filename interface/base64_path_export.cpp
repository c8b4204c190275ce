// The test DLL's extra export: int32_t __stdcall KelpTestForceBase64Path(
// int32_t path) makes every later Base64 call use the path (0 portable,
// 1 SSSE3, 2 AVX2) and returns 1, or returns 0 and changes nothing when
// this processor or build lacks it. kelp32.dll itself does not have it.
#include <cstdint>

#include "base64/base64_path.h"

extern "C" __attribute__((stdcall)) int32_t KelpTestForceBase64Path(int32_t path) {
  if (path < 0 || path >= kelp::base64::kBase64PathCount) return 0;
  return kelp::base64::Base64ForcePath(static_cast<kelp::base64::Base64Path>(path)) ? 1 : 0;
}
