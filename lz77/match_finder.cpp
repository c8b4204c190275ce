// The match search: every node of the current pair's chain is a candidate,
// measured at its wFirst only; the longest wins, and among equally long ones
// the newest (the first in chain order).
//
// The search gives exactly that result while measuring few candidates in
// full. A candidate replaces the best only when it is strictly longer, so one
// whose cap (end of input, end of window) is no more than the best length is
// passed over, as is one whose byte at the best length differs; once the best
// reaches the end of the input nothing later can beat it. The chain is read
// as the contiguous run of the pool that BuildIndex laid out, newest first.
#include <algorithm>
#include <bit>
#include <cstring>

#include "lz77/compress_lz77.h"
#include "lz77/lz77_assert.h"

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Number of equal leading bytes of two 8-byte loads that differ.
inline int32_t EqualBytes(uint64_t difference) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(difference) >> 3;
  } else {
    return std::countl_zero(difference) >> 3;
  }
}

}  // namespace

int32_t CCompressLZ77::MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                   int32_t offset) {
  const int32_t limit = std::min(srclen - nSeekStart, nWndSize - offset);
  const uint8_t* candidate = pWndBase + offset;
  const uint8_t* current = src + nSeekStart;
  // The first two bytes are the pair itself. Eight bytes at a time while
  // eight remain below the limit, then byte by byte: no read passes it.
  int32_t i = 2;
  for (;;) {
    if (i + 8 <= limit) {
      const uint64_t difference = Load64(candidate + i) ^ Load64(current + i);
      if (difference != 0) {
        i += EqualBytes(difference);
        break;
      }
      i += 8;
    } else {
      while (i < limit && candidate[i] == current[i]) ++i;
      break;
    }
  }
  LZ77_ASSERT(nSeekStart + i <= srclen && offset + i <= nWndSize);
  return i;
}

int32_t CCompressLZ77::FindMatch(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                 int32_t* nMatchPos, int32_t* nMatchLen) {
  if (nSeekStart >= srclen - 1) return 0;
  const uint32_t key = static_cast<uint32_t>(src[nSeekStart]) << 8 | src[nSeekStart + 1];
  const uint32_t head = wPairHead[key];
  if (head == 0) return 0;

  const uint8_t* w = pWndBase;
  const uint8_t* current = src + nSeekStart;
  const int32_t inputLeft = srclen - nSeekStart;  // no match is longer
  int32_t bestLen = 2;
  int32_t bestPos = pNodePool[head].wFirst;
  for (uint32_t k = head, floor = wKeyFloor[key]; k != floor && bestLen < inputLeft; --k) {
    const int32_t offset = pNodePool[k].wFirst;
    if (nWndSize - offset <= bestLen) continue;  // capped by the window's end
    if (w[offset + bestLen] != current[bestLen]) continue;
    const int32_t len = MatchLength(src, srclen, nSeekStart, offset);
    if (len > bestLen) {
      bestLen = len;
      bestPos = offset;
    }
  }
  *nMatchPos = bestPos;
  *nMatchLen = bestLen;
  return 1;
}
