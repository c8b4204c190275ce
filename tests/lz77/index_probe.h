// A view into the pair index of a codec object for the tests: starts an
// index over an input without compressing, and reads back each key's chain.
#ifndef KELP_TESTS_LZ77_INDEX_PROBE_H
#define KELP_TESTS_LZ77_INDEX_PROBE_H

#include <cstdint>
#include <vector>

#include <kelp/lz77.h>

namespace kelp::test {

// One node of a chain as the search sees it: its position and, for run
// nodes, the end of its stretch (-1 for nodes of two different bytes).
struct ChainNode {
  int32_t first;
  int32_t last;
  bool operator==(const ChainNode&) const = default;
};

// The chain of `key`, followed through wNext from the head, in any object
// whose index keeps wFirst/wLast/wNext chains.
template <typename Codec>
std::vector<ChainNode> ChainOf(const Codec& codec, uint32_t key) {
  const bool run = (key >> 8) == (key & 0xFF);
  std::vector<ChainNode> chain;
  for (uint32_t k = codec.Head(key); k != 0; k = codec.Node(k).wNext) {
    chain.push_back({codec.Node(k).wFirst, run ? codec.Node(k).wLast : -1});
  }
  return chain;
}

// The library's own index, its steps open to the tests.
class LibraryIndex : public CCompressLZ77 {
 public:
  using CCompressLZ77::FindMatch;
  using CCompressLZ77::InsertPairs;
  using CCompressLZ77::MatchLength;
  void Start(const uint8_t* src, int32_t srclen) {
    pWndBase = src;
    ResetIndex();
    BuildIndex(srclen);
  }
  // Where the search moves to the suffix array (see search_paths.h).
  void SwitchAt(int32_t position) { nSwitchAt = position; }
  // Where the bucket search takes the deep tables (see search_paths.h).
  void DeepAt(int32_t position, int32_t bytes) {
    nDeepAt = position;
    nDeepAtBytes = bytes;
  }
  uint16_t Head(uint32_t key) const { return wPairHead[key]; }
  const PairNode& Node(uint32_t k) const { return pNodePool[k]; }
  uint32_t NodeCount() const { return nNodeCount; }
  int32_t WndSize() const { return nWndSize; }
};

inline uint32_t Key(char a, char b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 8 | static_cast<uint8_t>(b);
}

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_INDEX_PROBE_H
