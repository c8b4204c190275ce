// The match search over a block's suffix array, as a query in its tree of
// LCP intervals, whose cost per search is bounded whatever the block holds.
//
// The rule it answers: at position i, over the candidates j <= i - 2 (the
// positions that start a node of the pair index), value(j) = min(LCP(i, j),
// i - j), the prefix shared with i capped by the end of the window (the end
// of the input caps the prefix already); the largest value wins, and among
// equal values the largest j.
//
// The tree's nodes are the LCP intervals of the suffix array: runs of ranks
// whose suffixes share d(u) bytes, d(u) the most they all share. For v in
// (d(parent(u)), d(u)], the suffixes sharing v bytes or more with i are
// exactly those of the ancestor u of i's leaf, so some candidate reaches
// value v or more iff the oldest candidate of u, minPos(u), is at most i - v.
// The deepest ancestor where that holds for some such v, the first going up
// with key(u) = minPos(u) + d(parent(u)) < i, gives the best value,
// min(d(u), i - minPos(u)). Keys fall going up (minPos does not grow,
// d(parent) does not rise), so skew-binary jump pointers (each node's jump
// leads to an ancestor so that the jumps from any node span its depth in
// O(log) steps) find that node in O(log depth) however deep the tree is.
// Only intervals of depth 3 or more are nodes, below the root: a search
// that stops at a shallower one finds no value of 3, so its ranks hang from
// the root, and a node under it keys on the root's depth, 0. That lowers
// only the keys of nodes whose parent had depth 1 or 2, by at most 2: a
// search that now stops at such a node, where it went on before, has
// i - minPos(u) <= 2 there and finds no value of 3 either.
// A search takes its first few steps one parent at a time, where nearly
// all end, and only then jumps. Jumps are set as searches first need them,
// each node's once a block: the searches of a periodic block, whose tree
// is one long path, need few.
//
// The winner: when i - minPos(u) < d(u), minPos(u) alone reaches the value.
// Otherwise the value is d(u), and every candidate of u at most i - d(u)
// reaches it; the newest of them is a range query over the candidates in
// suffix order. Nearly all such ranges are short and are scanned; a long
// one is too, until the scans of long ranges have cost about what building
// a wavelet matrix over the candidates costs, which then answers every long
// range in 16 to 31 steps.
#ifndef KELP_LZ77_MATCH_TREE_H
#define KELP_LZ77_MATCH_TREE_H

#include <cstdint>

#include "position_wavelet.h"

namespace kelp::lz77 {

inline constexpr int32_t kMatchTreeMost = 65536;  // positions, and so nodes
inline constexpr uint16_t kNoCandidate = 0xFFFF;

// A node of the tree, 16 bytes: what the walk up reads of it and what the
// result reads of the node it stops at come in one cache line.
struct TreeNode {
  uint16_t key;     // min(minPos + d(parent), 65535); 0 at the root
  uint16_t parent;  // the root is its own
  uint16_t jump;
  uint16_t depth;   // d(u)
  uint16_t minPos;  // oldest candidate in the interval, kNoCandidate for none
  uint16_t first;   // the interval's candidates, in suffix order: first .. end - 1
  uint16_t end;
  uint16_t height;  // depth in the tree, in edges, once the jump is set
};

struct MatchTree {
  // Ranges of candidates up to this long are scanned (8 a step with SSE2,
  // 0.15 ns a candidate on the benchmark machine: 2048 take about what a
  // query in the wavelet does), and longer ones too until they have passed
  // this many candidates in all, about half of what building the wavelet
  // costs (2.5 ms there): a block that keeps needing long ranges pays at
  // most 1.5 times what building it from the start would have, and one
  // that does not never builds it.
  static constexpr uint32_t kScanMost = 2048;
  static constexpr uint32_t kScanAllowance = 128 * kMatchTreeMost;
  // Steps up a search takes one parent at a time before it takes jumps.
  static constexpr uint32_t kParentSteps = 8;

  TreeNode node[kMatchTreeMost];
  // By position: the deepest interval holding it, or kShallowLeaf when that
  // is the root, so that no search there finds a match (the tree has fewer
  // than 65535 nodes).
  uint16_t leafParent[kMatchTreeMost];
  static constexpr uint16_t kShallowLeaf = 0xFFFF;
  // Candidates' positions, in suffix order, and zeros past them, so that a
  // scan reads 8 at a time from any start.
  static constexpr int32_t kScanPad = 8;
  uint16_t bySuffix[kMatchTreeMost + kScanPad];
  int32_t positions;  // n, as built
  int32_t candidateCount;
  uint32_t scanMost;       // kScanMost, set by Build (a test may lower both)
  uint32_t scanAllowance;  // candidates that scans of long ranges may still pass
  bool waveletBuilt;
  PositionWavelet candidates;  // bySuffix, once built
  static constexpr uint16_t kUnknownHeight = 0xFFFF;
  // Scratch: the stack of open intervals below the top, 8 bytes an entry
  // over the first four rows, of which the first two rows are then the
  // wavelet's input and scratch, and the third the nodes whose jumps are
  // being set; the candidates in suffix order.
  uint16_t scratch[5][kMatchTreeMost + 1];

  // Builds the tree for text[0 .. n - 1], 1 <= n <= kMatchTreeMost, from its
  // suffix array sa and the prefix that the suffixes of ranks r - 1 and r
  // share, lcp[r] (as BuildSuffixTables leaves them).
  void Build(const uint8_t* text, int32_t n, const int32_t* sa, const int32_t* lcp);

  // The best (value, candidate) at position i <= n - 3, as above; false,
  // and neither written, when no value reaches 3.
  bool Search(int32_t i, int32_t& length, int32_t& position);

  // Asks for the first node that a search at `next` reads, so that it
  // arrives while the caller writes the token before it.
  void PrefetchSearch(int32_t next) const {
    if (next < positions) __builtin_prefetch(&node[leafParent[next]]);
  }

 private:
  void SetJumps(uint32_t u);
  // The newest candidate of the node's range at most bound, given that its
  // oldest is.
  int32_t NewestAtMost(const TreeNode& s, uint32_t bound);
};

}  // namespace kelp::lz77

#endif  // KELP_LZ77_MATCH_TREE_H
