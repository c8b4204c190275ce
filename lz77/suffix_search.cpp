// The match search in the block's suffix array. The candidates that share k
// or more bytes with the current position hold one run of ranks around its
// own, so the search walks outward from its rank in both directions, the
// running minimum of the prefix lengths giving how many bytes each
// candidate shares, and stops in a direction once that falls below the best
// length: nothing further can reach it. Equal lengths keep the walk going,
// since the newest of equally long matches wins.
//
// A match of exactly three bytes would need the walk to pass every candidate
// of the same three bytes, in search of the newest; those candidates are
// kept by position as well, one group per triple, so the walk looks only
// for four bytes or more and the group gives the newest of three.
//
// Only positions that start a node of the pair index are ever candidates,
// so once sorted the array keeps those alone: a stretch of equal bytes adds
// one entry, not one per byte. The walk still passes candidates not yet in
// the window (after nSeekStart - 2), and caps each length by the window's
// end and the input's end as MatchLength does.
#include <algorithm>

#include <kelp/lz77.h>
#include "pair_nodes.h"
#include "suffix_array.h"

namespace kelp::lz77 {
namespace {

// The sorted candidates and, for each position, where it lies among them.
// What a search at position p reads of its own is one record of two words,
// so that building them stores once per position:
//   word 0: below | (group + 1) << 16
//   word 1: sharedUp | sharedDown << 16
// below: the number of candidates that sort before p; group: the triple
// group sharing three bytes with p, or -1; sharedUp: the common prefix of p
// and candidate below - 1 (65535 at most, more than any search can use);
// sharedDown: of p and the first candidate after p (0 when there is none).
// Every value fits in 16 bits: there are fewer candidates than positions,
// and no prefix reaches 65536 bytes.
struct CandidateRanks {
  int32_t* position;  // candidates in rank order (over the suffix array)
  int32_t* shared;    // shared[k]: common prefix of candidates k - 1 and k
  uint32_t* record;   // two words per position, as above
  // Triple groups: runs of candidates in rank order that share three bytes.
  int32_t* groupStart;  // group g's candidates, by position, from groupStart[g]
  int32_t* byPosition;  // every group's candidates, oldest first
  int32_t* inWindow;    // inWindow[g]: the end of group g's candidates in the window
  int32_t* sharedDownByRank;  // while the records are built
  explicit CandidateRanks(const SuffixTables& t, int32_t* groups)
      : position(t.sa),
        shared(t.lcp),
        record(reinterpret_cast<uint32_t*>(t.scratch)),
        groupStart(groups + kSuffixBlockMax),
        byPosition(groups + 2 * kSuffixBlockMax + 1),
        inWindow(groups + 3 * kSuffixBlockMax + 1),
        sharedDownByRank(groups) {}
};
static_assert(2 * kSuffixBlockMax <= kSuffixTablesWords - 3 * kSuffixBlockMax - 1,
              "the records fit in the scratch");

int32_t* GroupWords(int32_t* block) { return block + kSuffixTablesWords; }

constexpr int32_t kNoBound = kSuffixBlockMax;
constexpr uint32_t kFieldMax = 0xFFFF;

int32_t GroupOf(uint32_t word0) { return static_cast<int32_t>(word0 >> 16) - 1; }

}  // namespace
}  // namespace kelp::lz77

void CCompressLZ77::SortCandidates(int32_t srclen) {
  using namespace kelp::lz77;
  const SuffixTables t(pSuffixTables);
  BuildSuffixArray(pWndBase, srclen, t);
  const uint8_t* w = pWndBase;
  const auto candidate = [&](int32_t p) { return p < srclen - 1 && StartsNode(w, p); };
  const CandidateRanks c(t, GroupWords(pSuffixTables));
  // From the last rank down: the prefix lengths into rank order, and the
  // prefix shared with the next candidate up (0 when there is none).
  int32_t run = 0;
  for (int32_t r = srclen - 1; r >= 0; --r) {
    const int32_t p = t.sa[r];
    const int32_t lcp = t.spare[p];
    t.lcp[r] = lcp;
    c.sharedDownByRank[r] = run;
    run = candidate(p) ? lcp : std::min(run, lcp);
  }
  // From the first rank up, keeping the candidates in place. A group
  // starts at each candidate that shares fewer than three bytes with the one
  // before; any other position shares three with the group of the candidate
  // before it, or else with that of the candidate after it, which then
  // starts the next group.
  int32_t kept = 0;
  int32_t groups = 0;
  run = kNoBound;
  for (int32_t r = 0; r < srclen; ++r) {
    const int32_t p = t.sa[r];
    run = std::min(run, t.lcp[r]);
    const int32_t sharedDown = c.sharedDownByRank[r];
    const auto sharedUp = static_cast<uint32_t>(std::min(run, static_cast<int32_t>(kFieldMax)));
    const auto below = static_cast<uint32_t>(kept);
    int32_t group;
    if (candidate(p)) {
      if (kept == 0 || run < 3) c.groupStart[groups++] = kept;
      group = groups - 1;
      c.position[kept] = p;
      c.shared[kept] = run;
      ++kept;
      run = kNoBound;
    } else {
      group = kept > 0 && run >= 3 ? groups - 1 : sharedDown >= 3 ? groups : -1;
    }
    c.record[2 * p] = below | static_cast<uint32_t>(group + 1) << 16;
    c.record[2 * p + 1] = sharedUp | static_cast<uint32_t>(sharedDown) << 16;
  }
  c.groupStart[groups] = kept;
  nSortedCandidates = kept;
  GroupCandidates(srclen, groups);
}

void CCompressLZ77::GroupCandidates(int32_t srclen, int32_t groups) {
  using namespace kelp::lz77;
  const CandidateRanks c(SuffixTables(pSuffixTables), GroupWords(pSuffixTables));
  const uint8_t* w = pWndBase;
  for (int32_t g = 0; g < groups; ++g) c.inWindow[g] = c.groupStart[g];
  for (int32_t p = 0; p < srclen - 1; ++p) {
    if (StartsNode(w, p)) c.byPosition[c.inWindow[GroupOf(c.record[2 * p])]++] = p;
  }
  for (int32_t g = 0; g < groups; ++g) c.inWindow[g] = c.groupStart[g];
}

void CCompressLZ77::SearchSuffixArray(const uint8_t* src, int32_t srclen, int32_t nSeekStart,
                                      int32_t& bestLen, int32_t& bestPos) {
  using namespace kelp::lz77;
  (void)src;
  const CandidateRanks c(SuffixTables(pSuffixTables), GroupWords(pSuffixTables));
  const int32_t newestCandidate = nSeekStart - 2;
  const int32_t inputLeft = srclen - nSeekStart;
  // The walk finds matches of four bytes or more; once it has one, equal
  // lengths keep it going.
  int32_t need = std::max(bestLen, 4);
  const auto consider = [&](int32_t q, int32_t shared) {
    if (q > newestCandidate) return;
    const int32_t len = std::min(shared, nSeekStart - q);
    if (len > bestLen || (len == bestLen && q > bestPos)) {
      bestLen = len;
      bestPos = q;
      need = std::max(bestLen, 4);
    }
  };
  const uint32_t word0 = c.record[2 * nSeekStart];
  const uint32_t word1 = c.record[2 * nSeekStart + 1];
  const auto below = static_cast<int32_t>(word0 & kFieldMax);
  int32_t shared = std::min(inputLeft, static_cast<int32_t>(word1 & kFieldMax));
  for (int32_t k = below - 1; k >= 0 && shared >= need; --k) {
    consider(c.position[k], shared);
    shared = std::min(shared, c.shared[k]);
  }
  const int32_t after = below + (nSeekStart < srclen - 1 && StartsNode(pWndBase, nSeekStart) ? 1 : 0);
  shared = std::min(inputLeft, static_cast<int32_t>(word1 >> 16));
  for (int32_t k = after; k < nSortedCandidates && shared >= need; ++k) {
    consider(c.position[k], shared);
    if (k + 1 < nSortedCandidates) shared = std::min(shared, c.shared[k + 1]);
  }
  if (bestLen >= 4) return;

  // Three bytes at most: the newest candidate of the same triple whose
  // window cap allows three, if any, gives them.
  const int32_t g = GroupOf(word0);
  if (g < 0) return;
  int32_t& end = c.inWindow[g];
  const int32_t newestOfThree = nSeekStart - 3;
  while (end < c.groupStart[g + 1] && c.byPosition[end] <= newestOfThree) ++end;
  while (end > c.groupStart[g] && c.byPosition[end - 1] > newestOfThree) --end;
  if (end > c.groupStart[g]) {
    bestLen = 3;
    bestPos = c.byPosition[end - 1];
  }
}
