// The match search: every node of the current pair's chain is a candidate,
// measured at its wFirst only; the longest wins, and among equally long ones
// the newest (the first in chain order).
//
// The search gives exactly that result while measuring few candidates in
// full. A candidate replaces the best only when it is strictly longer, so one
// whose cap (end of input, end of window) is no more than the best length is
// passed over, as is one that differs in the eight bytes that end at the best
// length (or in the byte at the best length, while it is short); once the best
// reaches the end of the input nothing later can beat it. Beyond the chain's
// newest node, which gives 2 bytes, only nodes that agree in three bytes can
// win: they are read from the triple tables that BuildIndex laid out (one
// contiguous run per bucket, newest first, the same order as the chain).
#include <algorithm>
#include <bit>
#include <cstring>

#include <kelp/lz77.h>
#include "lz77_assert.h"
#include "triple_tables.h"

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

// The bits of the first `bytes` (1..8) bytes of an 8-byte load.
inline uint64_t PrefixMask(int32_t bytes) {
  const int32_t unused = 64 - 8 * bytes;
  if constexpr (std::endian::native == std::endian::little) {
    return ~uint64_t{0} >> unused;
  } else {
    return ~uint64_t{0} << unused;
  }
}

// Counts from `i` the bytes that agree at a and b, up to `limit`. Eight
// bytes a load, four loads a step while 32 bytes remain, then single loads,
// then bytes: no read reaches the limit.
inline int32_t EqualRun(const uint8_t* a, const uint8_t* b, int32_t i, int32_t limit) {
  while (i + 32 <= limit) {
    const uint64_t d0 = Load64(a + i) ^ Load64(b + i);
    const uint64_t d1 = Load64(a + i + 8) ^ Load64(b + i + 8);
    const uint64_t d2 = Load64(a + i + 16) ^ Load64(b + i + 16);
    const uint64_t d3 = Load64(a + i + 24) ^ Load64(b + i + 24);
    if ((d0 | d1 | d2 | d3) != 0) {
      if (d0 != 0) return i + EqualBytes(d0);
      if (d1 != 0) return i + 8 + EqualBytes(d1);
      if (d2 != 0) return i + 16 + EqualBytes(d2);
      return i + 24 + EqualBytes(d3);
    }
    i += 32;
  }
  while (i + 8 <= limit) {
    const uint64_t d = Load64(a + i) ^ Load64(b + i);
    if (d != 0) return i + EqualBytes(d);
    i += 8;
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

int32_t CCompressLZ77::MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                   int32_t offset) {
  const int32_t limit = std::min(srclen - nSeekStart, nWndSize - offset);
  // The first two bytes are the pair itself.
  const int32_t i = limit < 2 ? 2 : EqualRun(pWndBase + offset, src + nSeekStart, 2, limit);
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
  // The newest node of the pair gives 2 bytes; a longer match agrees in
  // three bytes, so only the nodes of the current triple's bucket can give
  // one, in the same order (newest first) as the pair's chain holds them.
  int32_t bestLen = 2;
  int32_t bestPos = pNodePool[head].wFirst;
  if (inputLeft < 3) {
    *nMatchPos = bestPos;
    *nMatchLen = bestLen;
    return 1;
  }
  const TripleTables t(pTripleTables);
  const uint16_t* positions = t.positions;
  uint32_t k = t.reach[nSeekStart];
  const uint32_t floor = t.Floor(TripleBucket(src, nSeekStart));
  if (inputLeft >= 8) {
    // A longer match agrees in every byte up to and including the one at
    // bestLen: one 8-byte load tests the eight that end there, or the first
    // bestLen + 1 under a mask while bestLen is short. Every load stays in
    // the input (offset + 8 <= nSeekStart + 6 < srclen), and the bytes it
    // tests lie in the window once the cap test has passed. Beyond 7, the
    // first three bytes, which a bucket shares with other triples, are
    // tested after the eight.
    int32_t from = 0;
    uint64_t mask = PrefixMask(bestLen + 1);
    uint64_t want = Load64(current) & mask;
    for (; k != floor; --k) {
      const int32_t offset = positions[k];
      if (nWndSize - offset <= bestLen) continue;  // capped by the window's end
      if ((Load64(w + offset + from) & mask) != want) continue;
      if (from != 0 && ((Load64(w + offset) ^ Load64(current)) & PrefixMask(3)) != 0) continue;
      const int32_t len = MatchLength(src, srclen, nSeekStart, offset);
      if (len > bestLen) {
        bestLen = len;
        bestPos = offset;
        if (bestLen >= inputLeft) break;
        if (bestLen >= 7) {
          from = bestLen - 7;
          mask = ~uint64_t{0};
        } else {
          mask = PrefixMask(bestLen + 1);
        }
        want = Load64(current + from) & mask;
      }
    }
  } else {
    // Near the input's end: the same tests byte by byte.
    for (; k != floor && bestLen < inputLeft; --k) {
      const int32_t offset = positions[k];
      if (nWndSize - offset <= bestLen) continue;
      if (w[offset] != current[0] || w[offset + 1] != current[1] || w[offset + 2] != current[2] ||
          w[offset + bestLen] != current[bestLen]) {
        continue;
      }
      const int32_t len = MatchLength(src, srclen, nSeekStart, offset);
      if (len > bestLen) {
        bestLen = len;
        bestPos = offset;
      }
    }
  }
  *nMatchPos = bestPos;
  *nMatchLen = bestLen;
  return 1;
}
