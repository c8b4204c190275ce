// kelp: the portable library, all three codecs in one include.
//
//   kelp/base64.h   streaming Base64 over caller-owned records
//   kelp/lz77.h     one-buffer LZ77, CCompressLZ77 (one object per thread)
//   kelp/des.h      single-block DES with a caller-kept key schedule
//
// Windows hosts reach the same operations through kelp32.dll (kelp/kelp32.h).
#ifndef KELP_KELP_H
#define KELP_KELP_H

#include <kelp/base64.h>
#include <kelp/des.h>
#include <kelp/lz77.h>

#endif  // KELP_KELP_H
