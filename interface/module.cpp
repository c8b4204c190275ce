// g_Codec: constructing it allocates the node pool; if that fails the
// exception leaves static construction and the module does not load.
#include "module.h"

CCompressLZ77 g_Codec;
