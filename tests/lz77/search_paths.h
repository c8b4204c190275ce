// The compressor's two match searches, each forced on its own or with the
// move from one to the other at a chosen position, beside the automatic
// move that the search's work decides. Every path must give the same
// stream as the literal model.
#ifndef KELP_TESTS_LZ77_SEARCH_PATHS_H
#define KELP_TESTS_LZ77_SEARCH_PATHS_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <kelp/lz77.h>

namespace kelp::test {

// A codec whose search path a test chooses.
class PathCodec : public CCompressLZ77 {
 public:
  static constexpr int32_t kByWork = kSwitchByWork;
  void SwitchAt(int32_t position) { nSwitchAt = position; }
  // Whether the last call moved to the suffix array search.
  bool UsedSuffixArray() const { return bSuffixSearch; }
};

struct SearchPath {
  std::string name;
  int32_t switchAt;
};

inline constexpr int32_t kNeverSwitch = std::numeric_limits<int32_t>::max();

// Every path for an input of `len` bytes: the automatic one, each search
// alone, and moves early, in the middle and near the end.
inline std::vector<SearchPath> SearchPaths(int32_t len) {
  return {{"auto", PathCodec::kByWork},
          {"buckets only", kNeverSwitch},
          {"suffix array only", 0},
          {"move at 3", 3},
          {"move at len/2", len / 2},
          {"move at len-3", len - 3}};
}

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_SEARCH_PATHS_H
