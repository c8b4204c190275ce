// ZRK_Decompress: forwards to Decompress on the module's codec object.
#include <cstdint>

#include "interface/module.h"

extern "C" __stdcall int32_t ZRK_Decompress(uint8_t* dst, int32_t len, const uint8_t* src) {
  return g_Codec.Decompress(dst, len, src);
}
