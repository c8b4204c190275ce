// The module's one codec object, shared by the two compression exports.
#ifndef KELP_INTERFACE_MODULE_H
#define KELP_INTERFACE_MODULE_H

#include <kelp/lz77.h>

// Built by static construction when the module is loaded (before DllMain's
// process attach) and destroyed after process detach. Calls that use it
// must not overlap.
extern CCompressLZ77 g_Codec;

#endif  // KELP_INTERFACE_MODULE_H
