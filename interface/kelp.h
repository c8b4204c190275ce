// kelp: the portable library's public header.
//
// Three independent codecs, each a room of its own:
//   base64/base64.h         streaming Base64 over caller-owned records
//   lz77/compress_lz77.h    one-buffer LZ77, CCompressLZ77 (one object per thread)
//   des/des.h               single-block DES with a caller-kept key schedule
// Windows hosts reach the same operations through kelp32.dll (interface/kelp32.h).
#ifndef KELP_INTERFACE_KELP_H
#define KELP_INTERFACE_KELP_H

#include "base64/base64.h"
#include "des/des.h"
#include "lz77/compress_lz77.h"

#endif  // KELP_INTERFACE_KELP_H
