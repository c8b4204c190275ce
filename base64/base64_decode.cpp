#include "base64/base64.h"
int32_t Base64Decode(const char*, int32_t, uint8_t*, Base64DecodeState*, int32_t* e) { *e = 0; return 0; }
