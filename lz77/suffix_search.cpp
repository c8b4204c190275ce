// The match search in the block's suffix array. The candidates that share k
// or more bytes with the current position hold one run of ranks around its
// own, so the search walks outward from its rank in both directions, the
// running minimum of the prefix lengths giving how many bytes each
// candidate shares, and stops in a direction once that falls below the best
// length: nothing further can reach it. Equal lengths keep the walk going,
// since the newest of equally long matches wins.
//
// The walk passes positions that are no candidates: those not yet in the
// window (after nSeekStart - 2) and those inside a stretch of equal bytes,
// which the pair index measures from the stretch's first pair only. A
// candidate's length is capped by the window's end and the input's end as
// in MatchLength.
#include <algorithm>

#include "lz77/compress_lz77.h"
#include "lz77/suffix_array.h"

namespace {

inline bool StartsNode(const uint8_t* w, int32_t p) {
  return w[p] != w[p + 1] || p == 0 || w[p - 1] != w[p];
}

}  // namespace

void CCompressLZ77::SearchSuffixArray(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                      int32_t& bestLen, int32_t& bestPos) {
  const SuffixTables t(pSuffixTables);
  const uint8_t* w = src;
  const int32_t newestCandidate = nSeekStart - 2;
  // The pair's newest node already gives 2 bytes; only 3 or more can change
  // the result.
  int32_t need = std::max(bestLen, 3);
  const auto consider = [&](int32_t q, int32_t shared) {
    if (q > newestCandidate || !StartsNode(w, q)) return;
    const int32_t len = std::min(shared, nSeekStart - q);  // shared <= srclen - nSeekStart
    if (len > bestLen || (len == bestLen && q > bestPos)) {
      bestLen = len;
      bestPos = q;
      need = std::max(bestLen, 3);
    }
  };
  const int32_t rank = t.rank[nSeekStart];
  int32_t shared = srclen - nSeekStart;
  for (int32_t r = rank; r > 0; --r) {
    shared = std::min(shared, t.lcp[r]);
    if (shared < need) break;
    consider(t.sa[r - 1], shared);
  }
  shared = srclen - nSeekStart;
  for (int32_t r = rank + 1; r < srclen; ++r) {
    shared = std::min(shared, t.lcp[r]);
    if (shared < need) break;
    consider(t.sa[r], shared);
  }
}
