#include "match_tree.h"

#include <algorithm>

#include "pair_nodes.h"
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace kelp::lz77 {
namespace {

// The largest of v[0 .. count - 1] at most bound, or start if that is
// larger: 8 values a step on x86-64, which always has SSE2, as signed
// 16-bit lanes (every value and the bound offset by 32768).
uint32_t LargestAtMost(const uint16_t* v, uint32_t count, uint32_t bound, uint32_t start) {
  uint32_t k = 0;
  uint32_t best = start;
#if defined(__x86_64__)
  if (count >= 8) {
    const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(-32768));
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(bound ^ 0x8000u));
    __m128i most = _mm_set1_epi16(static_cast<int16_t>(start ^ 0x8000u));
    for (; k + 8 <= count; k += 8) {
      const __m128i x =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)), offset);
      const __m128i above = _mm_cmpgt_epi16(x, limit);
      most = _mm_max_epi16(most, _mm_or_si128(_mm_andnot_si128(above, x), _mm_and_si128(above, offset)));
    }
    most = _mm_max_epi16(most, _mm_srli_si128(most, 8));
    most = _mm_max_epi16(most, _mm_srli_si128(most, 4));
    most = _mm_max_epi16(most, _mm_srli_si128(most, 2));
    best = (static_cast<uint32_t>(_mm_cvtsi128_si32(most)) & 0xFFFFu) ^ 0x8000u;
  }
#endif
  for (; k < count; ++k) {
    const uint32_t p = v[k];
    best = std::max(best, p <= bound ? p : 0u);
  }
  return best;
}

}  // namespace

// One pass over the ranks with a stack of the intervals still open (the
// bottom-up traversal of Abouelhoda, Kurtz and Ohlebusch): at the border
// between ranks r - 1 and r, whose suffixes share h bytes, every open
// interval deeper than h closes at r - 1, and one of depth h opens unless
// the one below already has it. A node closes after all its descendants, so
// its oldest candidate is known then, and its parent is the interval below
// it on the stack or the one that opens in its place.
void MatchTree::Build(const uint8_t* text, int32_t n, const int32_t* sa, const int32_t* sharedBefore) {
  uint16_t* stackId = scratch[0];
  uint16_t* stackDepth = scratch[2];
  // Until the pass replaces it by the leaf's parent, each position's entry
  // holds the position itself when it is a candidate, kNoCandidate if not.
  // (StartsNode, without branches: on few symbols either way is as likely.)
  leafParent[0] = 0;
  for (int32_t p = 1; p < n - 1; ++p) {
    const uint32_t starts = static_cast<uint32_t>(text[p] != text[p + 1]) | static_cast<uint32_t>(text[p - 1] != text[p]);
    leafParent[p] = static_cast<uint16_t>(static_cast<uint32_t>(p) | (starts - 1));
  }
  leafParent[n - 1] = kNoCandidate;
  int32_t nodes = 0;
  int32_t top = -1;
  int32_t topDepth = 0;
  uint32_t topOldest = kNoCandidate;  // the open top's oldest candidate so far
  int32_t kept = 0;  // candidates so far, in suffix order
  // The oldest candidates of the open intervals below the top.
  uint16_t* stackOldest = scratch[4];
  // Opens above the top, whose oldest so far is topOldest, or in place of
  // the top just closed (`oldest` then its candidates').
  const auto open = [&](int32_t depth, int32_t first, uint32_t oldest, bool aboveTop) {
    const int32_t id = nodes++;
    link[id].depth = static_cast<uint16_t>(depth);
    span[id].first = static_cast<uint16_t>(first);
    if (aboveTop) stackOldest[top] = static_cast<uint16_t>(topOldest);
    ++top;
    stackId[top] = static_cast<uint16_t>(id);
    stackDepth[top] = static_cast<uint16_t>(depth);
    topDepth = depth;
    topOldest = oldest;
    return id;
  };
  const auto close = [&](int32_t x, uint32_t oldest, int32_t parent) {
    span[x].minPos = static_cast<uint16_t>(oldest);
    span[x].end = static_cast<uint16_t>(kept);
    const int32_t key = link[x].depth < 3 ? 0 : static_cast<int32_t>(oldest) + link[parent].depth;
    link[x].key = static_cast<uint16_t>(std::min(key, 0xFFFF));
    link[x].parent = static_cast<uint16_t>(parent);
  };
  // The scattered reads first, in a loop of their own that keeps many in
  // flight: the borders' prefixes and the candidates, both in suffix order.
  uint16_t* border = scratch[3];
  uint16_t* candidateByRank = scratch[5];
  for (int32_t r = 0; r < n; ++r) {
    const int32_t p = sa[r];
    border[r] = static_cast<uint16_t>(sharedBefore[p]);
    candidateByRank[r] = leafParent[p];
  }
  open(0, 0, kNoCandidate, false);
  for (int32_t r = 1; r <= n; ++r) {
    const int32_t h = r < n ? border[r] : 0;
    // The leaf of rank r - 1 hangs from the deeper of its two borders.
    const uint16_t candidate = candidateByRank[r - 1];
    if (h > topDepth) open(h, kept, kNoCandidate, true);
    leafParent[sa[r - 1]] = stackId[top];
    bySuffix[kept] = candidate;
    kept += candidate != kNoCandidate ? 1 : 0;
    topOldest = std::min<uint32_t>(topOldest, candidate);
    while (h < topDepth) {
      const int32_t x = stackId[top];
      const uint32_t oldest = topOldest;
      --top;
      if (h > stackDepth[top]) {
        // An interval of depth h opens in x's place, holding x's candidates.
        close(x, oldest, open(h, span[x].first, oldest, false));
      } else {
        topDepth = stackDepth[top];
        topOldest = std::min<uint32_t>(stackOldest[top], oldest);
        close(x, oldest, stackId[top]);
      }
    }
  }
  // The root, of depth 0, never closes in the pass.
  close(0, topOldest, 0);
  link[0].key = 0;

  // Jump pointers are set as searches first need them.
  std::fill(height, height + nodes, kUnknownHeight);
  height[0] = 0;
  link[0].jump = 0;
  candidateCount = kept;
  scanMost = kScanMost;
  scanAllowance = kScanAllowance;
  waveletBuilt = false;
}

bool MatchTree::Search(int32_t i, int32_t& length, int32_t& position) {
  if (i < 3) return false;
  const auto at = static_cast<uint32_t>(i);
  // Up to the first ancestor with key < i; the keys fall going up, so a
  // jump whose target still has key >= i passes only such nodes.
  uint32_t u = leafParent[i];
  while (link[u].key >= at) {
    const uint32_t parent = link[u].parent;
    if (link[parent].key < at) {  // the most common end, and no jump needed
      u = parent;
      break;
    }
    SetJumps(u);
    const uint32_t jump = link[u].jump;
    u = link[jump].key >= at ? jump : parent;
  }
  const TreeSpan& s = span[u];
  const int32_t depth = link[u].depth;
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
  if (height[u] != kUnknownHeight) return;
  uint16_t* chain = scratch[4];
  int32_t length = 0;
  for (uint32_t x = u; height[x] == kUnknownHeight; x = link[x].parent) {
    chain[length++] = static_cast<uint16_t>(x);
  }
  while (length > 0) {
    const uint32_t x = chain[--length];
    const uint32_t parent = link[x].parent;
    const uint32_t jump = link[parent].jump;
    const uint32_t jumpOfJump = link[jump].jump;
    height[x] = static_cast<uint16_t>(height[parent] + 1);
    const bool doubles = height[parent] - height[jump] == height[jump] - height[jumpOfJump];
    link[x].jump = static_cast<uint16_t>(doubles ? jumpOfJump : parent);
  }
}

int32_t MatchTree::NewestAtMost(const TreeSpan& s, uint32_t bound) {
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
  return static_cast<int32_t>(LargestAtMost(bySuffix + s.first, count, bound, s.minPos));
}

}  // namespace kelp::lz77
