// The module's one codec object, shared by the two compression exports.
#ifndef KELP_INTERFACE_MODULE_H
#define KELP_INTERFACE_MODULE_H

#include <windows.h>

#include <kelp/lz77.h>

// Built in place by ModuleAttach at process attach and destroyed by
// ModuleDetach at process detach; null outside that time. Static storage,
// but no static constructor or registered destructor.
extern CCompressLZ77* g_Codec;

// Held around every call on g_Codec, so that calls of the two exports from
// several threads take turns instead of corrupting each other. Set up and
// torn down with g_Codec. A critical section rather than an SRW lock: under
// Wine its uncontended enter and leave cost a quarter as much (make bench).
extern CRITICAL_SECTION g_CodecLock;

// Builds g_Codec without exceptions; false when its memory cannot be had,
// in which case nothing is left allocated.
bool ModuleAttach();
// Destroys g_Codec; on an unload (not at process exit, when the system
// reclaims everything and other threads may have stopped anywhere) also
// frees what the C++ runtime kept for the module.
void ModuleDetach(bool processExit);

#endif  // KELP_INTERFACE_MODULE_H
