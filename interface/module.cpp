// g_Codec's lifetime, driven by the entry routine. The object is built in
// place rather than as a static object, so that a failed allocation makes
// the load fail (an exception from static construction would end the
// host) and no destructor is registered with the runtime.
#include "module.h"

#include <new>

namespace __gnu_cxx {
// libstdc++ (linked statically) allocates an emergency pool for exception
// objects when the module loads and frees it only here; without this call
// every unload leaves the pool on the heap.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {
alignas(CCompressLZ77) unsigned char g_CodecStorage[sizeof(CCompressLZ77)];
}  // namespace

CCompressLZ77* g_Codec = nullptr;
CRITICAL_SECTION g_CodecLock;

bool ModuleAttach() {
  auto* codec = new (g_CodecStorage) CCompressLZ77(std::nothrow);
  if (!codec->Ready()) {
    codec->~CCompressLZ77();
    return false;
  }
  // No debug information: nothing is allocated, so this cannot fail.
  InitializeCriticalSectionEx(&g_CodecLock, 0, CRITICAL_SECTION_NO_DEBUG_INFO);
  g_Codec = codec;
  return true;
}

void ModuleDetach(bool processExit) {
  if (g_Codec != nullptr) {
    DeleteCriticalSection(&g_CodecLock);
    g_Codec->~CCompressLZ77();
    g_Codec = nullptr;
  }
  if (!processExit) __gnu_cxx::__freeres();
}
