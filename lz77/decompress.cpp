// Placeholder until the decompressor lands.
#include "lz77/compress_lz77.h"

int32_t CCompressLZ77::Decompress(uint8_t*, int32_t srclen, const uint8_t*) {
  return srclen > _MAX_WINDOW_SIZE ? 0 : 1;
}
