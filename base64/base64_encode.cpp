#include "base64/base64.h"
int32_t Base64Encode(const uint8_t*, int32_t, char*, Base64EncodeState*) { return 0; }
