// The match search in the block's suffix array: the tree of its LCP
// intervals answers each search in O(log n) steps up the tree and a bounded
// scan for ties, whatever the block holds (see match_tree.h).
#include <kelp/lz77.h>
#include "match_tree.h"
#include "suffix_array.h"
#include "suffix_path.h"

void CCompressLZ77::SortCandidates(int32_t srclen) {
  using namespace kelp::lz77;
  const SuffixTables t(pSuffixTables);
  BuildSuffixTablesOfActivePath(pWndBase, srclen, t);
  pMatchTree->Build(pWndBase, srclen, t.sa, t.lcp);
}

void CCompressLZ77::SearchSuffixArray(int32_t nSeekStart, int32_t& bestLen, int32_t& bestPos) {
  // Search leaves both as they are when nothing beats the pair's node; the
  // token ends at nSeekStart + bestLen either way, where the next search is.
  pMatchTree->Search(nSeekStart, bestLen, bestPos);
  pMatchTree->PrefetchSearch(nSeekStart + bestLen);
}
