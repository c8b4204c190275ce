// Placeholder until the compressor lands.
#include "lz77/compress_lz77.h"

int32_t CCompressLZ77::Compress(const uint8_t*, int32_t len, uint8_t*) {
  return len > _MAX_WINDOW_SIZE ? -1 : 0;
}
