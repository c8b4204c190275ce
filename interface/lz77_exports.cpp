// ZRK_Compress and ZRK_Decompress: forward to Compress and Decompress on the
// module's codec object.
#include <cstdint>

#include "module.h"

extern "C" __stdcall int32_t ZRK_Compress(const uint8_t* src, int32_t len, uint8_t* dst) {
  return g_Codec.Compress(src, len, dst);
}

extern "C" __stdcall int32_t ZRK_Decompress(uint8_t* dst, int32_t len, const uint8_t* src) {
  return g_Codec.Decompress(dst, len, src);
}
