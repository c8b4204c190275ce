#include "match_tree.h"

#include <algorithm>
#include <cstddef>

#include "common/memory_access.h"
#include "pair_nodes.h"
#include "suffix_path.h"

namespace kelp::lz77 {
namespace {

// A node's record as it closes, its jump not yet set. Where the fields lie
// in memory as in two 8-byte words of the machine, in two stores (the
// compiler writes the eight fields of a TreeNode one by one).
inline void WriteNode(TreeNode& to, uint32_t key, uint32_t parent, uint32_t depth, uint32_t minPos,
                      uint32_t first, uint32_t end) {
  if constexpr (kelp::kLittleEndian && sizeof(TreeNode) == 16 && offsetof(TreeNode, depth) == 6 &&
                offsetof(TreeNode, height) == 14) {
    // key, parent, jump 0, depth; minPos, first, end, height unknown.
    const uint64_t low = key | parent << 16 | uint64_t{depth} << 48;
    const uint64_t high = minPos | first << 16 | uint64_t{end} << 32 | uint64_t{MatchTree::kUnknownHeight} << 48;
    auto* bytes = reinterpret_cast<uint8_t*>(&to);
    kelp::StoreNative(bytes, low);
    kelp::StoreNative(bytes + 8, high);
  } else {
    to = TreeNode{static_cast<uint16_t>(key),    static_cast<uint16_t>(parent), 0,
                  static_cast<uint16_t>(depth),  static_cast<uint16_t>(minPos), static_cast<uint16_t>(first),
                  static_cast<uint16_t>(end),    MatchTree::kUnknownHeight};
  }
}

}  // namespace

// One pass over the ranks with a stack of the intervals still open (the
// bottom-up traversal of Abouelhoda, Kurtz and Ohlebusch): at the border
// between ranks r - 1 and r, whose suffixes share h bytes, every open
// interval deeper than h closes at r - 1, and one of depth h opens unless
// the one below already has it. A node closes after all its descendants, so
// its oldest candidate is known then, and its parent is the interval below
// it on the stack or the one that opens in its place. The top of the stack
// lives in registers, and a node's record is written once, whole, when it
// closes. Borders shorter than 3 count as 0: the intervals shallower than 3
// are not built, their ranks hang from the root (see match_tree.h), and on
// texts whose suffixes part within a few bytes nearly every border then
// leaves the stack as it is.
void MatchTree::Build(const uint8_t* text, int32_t n, const int32_t* sa, const int32_t* lcp) {
  // The open intervals below the top, one 8-byte entry each (id, depth,
  // first and oldest candidate, 16 bits apiece) in the first four rows of
  // scratch: a push and a pop are one store and one load, not four.
  uint8_t* stack = reinterpret_cast<uint8_t*>(scratch);
  static_assert(sizeof scratch[0] * 4 >= 8 * kMatchTreeMost, "the stack fits four rows of scratch");
  // Until the pass replaces it by the leaf's parent, each position's entry
  // holds the position itself when it is a candidate, kNoCandidate if not.
  // (StartsNode, without branches: on few symbols either way is as likely.)
  leafParent[0] = 0;
  for (int32_t p = 1; p < n - 1; ++p) {
    const uint32_t starts = static_cast<uint32_t>(text[p] != text[p + 1]) | static_cast<uint32_t>(text[p - 1] != text[p]);
    leafParent[p] = static_cast<uint16_t>(static_cast<uint32_t>(p) | (starts - 1));
  }
  leafParent[n - 1] = kNoCandidate;
  // The scattered reads first, in a loop of their own that keeps many in
  // flight: the candidates in suffix order.
  uint16_t* candidateByRank = scratch[4];
  for (int32_t r = 0; r < n; ++r) candidateByRank[r] = leafParent[sa[r]];

  // The open top; sp entries below it on the stack.
  uint32_t topId = 0, topDepth = 0, topFirst = 0, topOldest = kNoCandidate;
  uint32_t sp = 0;
  uint32_t nodes = 1;  // the root, id 0
  uint32_t kept = 0;   // candidates so far, in suffix order
  for (int32_t r = 1; r <= n; ++r) {
    const uint32_t shared = r < n ? static_cast<uint32_t>(lcp[r]) : 0;  // the end closes all but the root
    const uint32_t h = shared < 3 ? 0 : shared;
    // The leaf of rank r - 1 hangs from the deeper of its two borders: an
    // interval of depth h opens above the top if h is deeper.
    const uint32_t candidate = candidateByRank[r - 1];
    if (h > topDepth) {
      kelp::StoreNative<uint64_t>(stack + 8 * sp, topId | topDepth << 16 | uint64_t{topFirst} << 32 | uint64_t{topOldest} << 48);
      ++sp;
      topId = nodes++;
      topDepth = h;
      topFirst = kept;
      topOldest = kNoCandidate;
    }
    topOldest = std::min(topOldest, candidate);
    leafParent[sa[r - 1]] = static_cast<uint16_t>(topDepth == 0 ? kShallowLeaf : topId);
    bySuffix[kept] = static_cast<uint16_t>(candidate);
    kept += candidate != kNoCandidate;
    while (h < topDepth) {
      // The top closes; its parent is the interval below, or one of depth
      // h that opens in its place holding its candidates.
      const uint64_t below = kelp::Load64(stack + 8 * (sp - 1));
      const uint32_t belowDepth = static_cast<uint32_t>(below >> 16) & 0xFFFF;
      const bool inPlace = h > belowDepth;
      const uint32_t parent = inPlace ? nodes : static_cast<uint32_t>(below) & 0xFFFF;
      const uint32_t parentDepth = inPlace ? h : belowDepth;
      const uint32_t key = std::min<uint32_t>(topOldest + parentDepth, 0xFFFF);
      WriteNode(node[topId], key, parent, topDepth, topOldest, topFirst, kept);
      topId = parent;
      topDepth = parentDepth;
      if (inPlace) {
        ++nodes;
        break;
      }
      topFirst = static_cast<uint32_t>(below >> 32) & 0xFFFF;
      topOldest = std::min(static_cast<uint32_t>(below >> 48), topOldest);
      --sp;
    }
  }
  // Readable past the last candidate for the scans of short ranges.
  std::fill(bySuffix + kept, bySuffix + kept + kScanPad, uint16_t{0});
  // The root, of depth 0, never closes in the pass.
  node[0] = TreeNode{0, 0, 0, 0, static_cast<uint16_t>(topOldest), 0, static_cast<uint16_t>(kept), 0};

  // Jump pointers are set as searches first need them.
  positions = n;
  candidateCount = static_cast<int32_t>(kept);
  scanMost = kScanMost;
  scanAllowance = kScanAllowance;
  waveletBuilt = false;
}

bool MatchTree::Search(int32_t i, int32_t& length, int32_t& position) {
  if (i < 3) return false;
  const auto at = static_cast<uint32_t>(i);
  // Up to the first ancestor with key < i; the keys fall going up, so a
  // jump whose target still has key >= i passes only such nodes. Nearly
  // every search ends within a few steps of its leaf: those are taken one
  // parent at a time, since setting a node's jump sets those of all its
  // ancestors that lack one, a chain of dependent reads to the top that on
  // few symbols cost more than the searches' own steps. Only a walk that
  // goes on past them sets and takes jumps, which bounds it as before.
  uint32_t u = leafParent[i];
  if (u == kShallowLeaf) return false;
  for (uint32_t steps = 0; node[u].key >= at; ++steps) {
    const uint32_t parent = node[u].parent;
    if (steps < kParentSteps) {
      u = parent;
      continue;
    }
    SetJumps(u);
    const uint32_t jump = node[u].jump;
    u = node[jump].key >= at ? jump : parent;
  }
  const TreeNode& s = node[u];
  const int32_t depth = s.depth;
  const int32_t reach = i - s.minPos;  // negative when the interval has no candidate before i
  if (depth < 3 || reach < 3) return false;
  length = std::min(depth, reach);
  position = reach < depth ? s.minPos : NewestAtMost(s, static_cast<uint32_t>(i - depth));
  return true;
}

// Jump pointers from the root down, as in Myers' skew-binary lists: a node
// jumps as far as its parent's jump does twice over when the parent's jump
// and the jump's own span equal numbers of edges, else to its parent. Set
// for u and the ancestors that lack them, each node once in a block.
void MatchTree::SetJumps(uint32_t u) {
  if (node[u].height != kUnknownHeight) return;
  uint16_t* chain = scratch[2];
  int32_t length = 0;
  for (uint32_t x = u; node[x].height == kUnknownHeight; x = node[x].parent) {
    chain[length++] = static_cast<uint16_t>(x);
  }
  while (length > 0) {
    const uint32_t x = chain[--length];
    const uint32_t parent = node[x].parent;
    const uint32_t jump = node[parent].jump;
    const uint32_t jumpOfJump = node[jump].jump;
    node[x].height = static_cast<uint16_t>(node[parent].height + 1);
    const bool doubles = node[parent].height - node[jump].height == node[jump].height - node[jumpOfJump].height;
    node[x].jump = static_cast<uint16_t>(doubles ? jumpOfJump : parent);
  }
}

int32_t MatchTree::NewestAtMost(const TreeNode& s, uint32_t bound) {
  const uint32_t count = static_cast<uint32_t>(s.end) - s.first;
  if (count > scanMost && !waveletBuilt) {
    if (scanAllowance >= count) {
      scanAllowance -= count;
    } else {
      // The scans have cost about what building the wavelet does: build it.
      std::copy(bySuffix, bySuffix + candidateCount, scratch[0]);
      candidates.Build(scratch[0], candidateCount, scratch[1]);
      waveletBuilt = true;
    }
  }
  if (count > scanMost && waveletBuilt) return candidates.LargestAtMost(s.first, s.end, bound);
  // The oldest candidate is at most the bound, so the newest such is too.
  return static_cast<int32_t>(ScanOfActivePath(bySuffix + s.first, count, bound, s.minPos));
}

}  // namespace kelp::lz77
