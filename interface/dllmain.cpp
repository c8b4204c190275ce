// The module's entry routine: builds g_Codec at process attach, failing the
// load when its memory cannot be had, and destroys it at process detach.
#include <windows.h>

#include "module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return ModuleAttach() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // reserved is null for FreeLibrary (or a failed load), set at exit.
      ModuleDetach(reserved != nullptr);
      return TRUE;
    default:
      return TRUE;
  }
}
