// ZRK_Compress and ZRK_Decompress: forward to Compress and Decompress on the
// module's codec object, one call at a time.
#include <cstdint>

#include "module.h"

namespace {

// g_CodecLock held for the life of the guard.
class CodecTurn {
 public:
  CodecTurn() { EnterCriticalSection(&g_CodecLock); }
  ~CodecTurn() { LeaveCriticalSection(&g_CodecLock); }
  CodecTurn(const CodecTurn&) = delete;
  CodecTurn& operator=(const CodecTurn&) = delete;
};

}  // namespace

extern "C" __stdcall int32_t ZRK_Compress(const uint8_t* src, int32_t len, uint8_t* dst) {
  CodecTurn turn;
  return g_Codec->Compress(src, len, dst);
}

extern "C" __stdcall int32_t ZRK_Decompress(uint8_t* dst, int32_t len, const uint8_t* src) {
  CodecTurn turn;
  return g_Codec->Decompress(dst, len, src);
}
