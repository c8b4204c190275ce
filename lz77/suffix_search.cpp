// The match search in the block's suffix array. The candidates that share k
// or more bytes with the current position hold one run of ranks around its
// own, so the search walks outward from its rank in both directions, the
// running minimum of the prefix lengths giving how many bytes each
// candidate shares, and stops in a direction once that falls below the best
// length: nothing further can reach it. Equal lengths keep the walk going,
// since the newest of equally long matches wins.
//
// Only positions that start a node of the pair index are ever candidates,
// so once sorted the array keeps those alone: a stretch of equal bytes adds
// one entry, not one per byte. The walk still passes candidates not yet in
// the window (after nSeekStart - 2), and caps each length by the window's
// end and the input's end as MatchLength does.
#include <algorithm>

#include <kelp/lz77.h>
#include "suffix_array.h"

namespace {

inline bool StartsNode(const uint8_t* w, int32_t p) {
  return w[p] != w[p + 1] || p == 0 || w[p - 1] != w[p];
}

// The sorted candidates and, for each position, where it lies among them.
struct CandidateRanks {
  int32_t* position;  // candidates in rank order (over the suffix array)
  int32_t* shared;    // shared[k]: common prefix of candidates k - 1 and k
  int32_t* below;     // below[p]: the number of candidates that sort before p
  int32_t* sharedUp;    // sharedUp[p]: common prefix of p and candidate below[p] - 1
  int32_t* sharedDown;  // sharedDown[p]: of p and the first candidate after p
  explicit CandidateRanks(const SuffixTables& t)
      : position(t.sa),
        shared(t.lcp),
        below(t.spare),
        sharedUp(t.scratch),
        sharedDown(t.scratch + kSuffixBlockMax) {}
};

constexpr int32_t kNoBound = kSuffixBlockMax;

}  // namespace

void CCompressLZ77::SortCandidates(int32_t srclen) {
  const SuffixTables t(pSuffixTables);
  BuildSuffixTables(pWndBase, srclen, t);
  const uint8_t* w = pWndBase;
  const auto candidate = [&](int32_t p) { return p < srclen - 1 && StartsNode(w, p); };
  const CandidateRanks c(t);
  // From the last rank down: the prefix shared with the next candidate up.
  int32_t run = kNoBound;
  for (int32_t r = srclen - 1; r >= 0; --r) {
    const int32_t p = t.sa[r];
    c.sharedDown[p] = run;
    run = candidate(p) ? t.lcp[r] : std::min(run, t.lcp[r]);
  }
  // From the first rank up, keeping the candidates in place.
  int32_t kept = 0;
  run = kNoBound;
  for (int32_t r = 0; r < srclen; ++r) {
    const int32_t p = t.sa[r];
    run = std::min(run, t.lcp[r]);
    c.sharedUp[p] = run;
    c.below[p] = kept;
    if (candidate(p)) {
      c.position[kept] = p;
      c.shared[kept] = run;
      ++kept;
      run = kNoBound;
    }
  }
  nSortedCandidates = kept;
}

void CCompressLZ77::SearchSuffixArray(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                      int32_t& bestLen, int32_t& bestPos) {
  (void)src;
  const CandidateRanks c{SuffixTables(pSuffixTables)};
  const int32_t newestCandidate = nSeekStart - 2;
  const int32_t inputLeft = srclen - nSeekStart;
  // The pair's newest node already gives 2 bytes; only 3 or more can change
  // the result.
  int32_t need = std::max(bestLen, 3);
  const auto consider = [&](int32_t q, int32_t shared) {
    if (q > newestCandidate) return;
    const int32_t len = std::min(shared, nSeekStart - q);
    if (len > bestLen || (len == bestLen && q > bestPos)) {
      bestLen = len;
      bestPos = q;
      need = std::max(bestLen, 3);
    }
  };
  const int32_t below = c.below[nSeekStart];
  int32_t shared = std::min(inputLeft, c.sharedUp[nSeekStart]);
  for (int32_t k = below - 1; k >= 0 && shared >= need; --k) {
    consider(c.position[k], shared);
    shared = std::min(shared, c.shared[k]);
  }
  const int32_t after = below + (nSeekStart < srclen - 1 && StartsNode(pWndBase, nSeekStart) ? 1 : 0);
  shared = std::min(inputLeft, c.sharedDown[nSeekStart]);
  for (int32_t k = after; k < nSortedCandidates && shared >= need; ++k) {
    consider(c.position[k], shared);
    if (k + 1 < nSortedCandidates) shared = std::min(shared, c.shared[k + 1]);
  }
}
