// The module's entry routine. Static construction runs before it on process
// attach and static destruction after it on process detach; it has nothing
// of its own to do for any reason.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
