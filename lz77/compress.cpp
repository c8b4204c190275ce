// The compressor: a greedy single pass. At each position the longest earlier
// match that the pair index offers becomes a match token, otherwise the byte
// becomes a literal token; the call gives up with 0 as soon as the stream
// holds as many whole bytes as the input.
#include "lz77/compress_lz77.h"

int32_t CCompressLZ77::Compress(const uint8_t* src, int32_t len, uint8_t* dst) {
  nBytePos = 0;
  nBitPos = 0;
  if (len > _MAX_WINDOW_SIZE) return -1;
  pWndBase = src;
  ResetIndex();
  BuildIndex(len);

  int32_t i = 0;
  while (i < len) {
    if (nBytePos >= len) return 0;
    int32_t nMatchPos;
    int32_t nMatchLen;
    if (FindMatch(src, len, i, &nMatchPos, &nMatchLen)) {
      PutCode(dst, 1, 1, 0);
      PutCode(dst, static_cast<uint32_t>(nMatchLen), 0, 1);
      PutCode(dst, static_cast<uint32_t>(nMatchPos), CeilLog2(nWndSize), 0);
      InsertPairs(nMatchLen);
      i += nMatchLen;
    } else {
      PutCode(dst, 0, 1, 0);
      PutCode(dst, src[i], 8, 0);
      InsertPairs(1);
      i += 1;
    }
  }
  const int32_t size = nBytePos + (nBitPos != 0 ? 1 : 0);
  return size < len ? size : 0;
}
