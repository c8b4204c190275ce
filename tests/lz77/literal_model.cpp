/*
 * Compress turns each FindMatch hit into a match token and each miss into a literal, then
 * InsertPairs adds the coded bytes to the window, so a search sees only what precedes its
 * position. The steps share the heads, the nodes and nWndSize, so pWndBase must be set and
 * ResetIndex called before the first search.
 */
#include "tests/lz77/literal_model.h"

#include "tests/lz77/bit_writer.h"

namespace kelp::test {

void LiteralLz77::ResetIndex() {
  for (uint16_t& head : wPairHead) head = 0;
  nWndSize = 0;
  // Index 0 marks an empty head and the end of a chain, so nodes start at 1.
  nNodeCount = 1;
}

void LiteralLz77::InsertPairs(int32_t nCount) {
  for (int32_t r = 0; r < nCount; ++r) {
    nWndSize += 1;
    const int32_t n = nWndSize;
    if (n < 2) continue;
    // The pair ending at the newest byte; 65536 bytes give 65535 pairs, so node indexes still fit
    // 16 bits.
    const int32_t p = n - 2;
    const uint8_t a = pWndBase[p];
    const uint8_t b = pWndBase[p + 1];
    const uint32_t key = a * 256u + b;
    if (a != b) {
      const auto index = static_cast<uint16_t>(nNodeCount);
      nNodeCount += 1;
      pNodePool[index].wFirst = static_cast<uint16_t>(p);
      pNodePool[index].wNext = wPairHead[key];
      wPairHead[key] = index;
    } else {
      const uint16_t h = wPairHead[key];
      // A pair directly after the stretch extends it: "aaaa" keeps one node, first 0 and last 2.
      if (h != 0 && pNodePool[h].wLast + 1 == p) {
        pNodePool[h].wLast = static_cast<uint16_t>(p);
      } else {
        const auto index = static_cast<uint16_t>(nNodeCount);
        nNodeCount += 1;
        pNodePool[index].wFirst = static_cast<uint16_t>(p);
        pNodePool[index].wLast = static_cast<uint16_t>(p);
        pNodePool[index].wNext = h;
        wPairHead[key] = index;
      }
    }
  }
}

int32_t LiteralLz77::FindMatch(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                               int32_t* nMatchPos, int32_t* nMatchLen) {
  if (nSeekStart >= srclen - 1) return 0;
  const uint32_t key = src[nSeekStart] * 256u + src[nSeekStart + 1];
  const uint16_t h = wPairHead[key];
  if (h == 0) return 0;
  int32_t bestLen = 2;
  int32_t bestPos = pNodePool[h].wFirst;
  for (uint16_t k = h; k != 0; k = pNodePool[k].wNext) {
    const int32_t len = MatchLength(src, srclen, nSeekStart, pNodePool[k].wFirst);
    // Chains run newest first, so the strict comparison keeps the newest node on ties.
    if (len > bestLen) {
      bestLen = len;
      bestPos = pNodePool[k].wFirst;
    }
  }
  *nMatchPos = bestPos;
  *nMatchLen = bestLen;
  return 1;
}

int32_t LiteralLz77::MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                 int32_t offset) {
  const int32_t a = srclen - nSeekStart;
  // A match ends at the window's edge and never overlaps the position being coded.
  const int32_t b = nWndSize - offset;
  const int32_t limit = a < b ? a : b;
  int32_t i = 2;
  while (i < limit && pWndBase[offset + i] == src[nSeekStart + i]) ++i;
  return i;
}

int32_t LiteralLz77::Compress(const uint8_t* src, int32_t len, uint8_t* dst) {
  nBytePos = 0;
  nBitPos = 0;
  if (len > 65536) return -1;
  pWndBase = src;
  ResetIndex();
  BitWriter out(dst);
  int32_t i = 0;
  int32_t result = 0;
  while (i < len) {
    if (out.BytePos() >= len) break;
    int32_t nMatchPos;
    int32_t nMatchLen;
    if (FindMatch(src, len, i, &nMatchPos, &nMatchLen)) {
      // Written before InsertPairs, while nWndSize still equals i.
      out.Match(static_cast<uint32_t>(nMatchLen), static_cast<uint32_t>(nMatchPos), nWndSize);
      InsertPairs(nMatchLen);
      i += nMatchLen;
    } else {
      out.Literal(src[i]);
      InsertPairs(1);
      i += 1;
    }
  }
  if (i >= len) {
    // Rounds up to whole bytes: 9 bits take 2.
    const auto size = static_cast<int32_t>((out.Bits() + 7) / 8);
    result = size < len ? size : 0;
  }
  nBytePos = out.BytePos();
  nBitPos = out.BitPos();
  return result;
}

}  // namespace kelp::test
