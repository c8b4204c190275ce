// The compressor's two match searches, each forced on its own or with the
// move from one to the other at a chosen position, beside the automatic
// move that the search's work decides; the bucket search's two walks, the
// plain one and the SSE2 one where the processor has it; and where the
// suffix search has two builds (32-bit x86), the plain one beside the SSE2
// one. Every path must give the same stream as the literal model.
#ifndef KELP_TESTS_LZ77_SEARCH_PATHS_H
#define KELP_TESTS_LZ77_SEARCH_PATHS_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <kelp/lz77.h>
#include "lz77/bucket_walk.h"
#include "lz77/suffix_path.h"

namespace kelp::test {

// A codec whose search path a test chooses.
class PathCodec : public CCompressLZ77 {
 public:
  static constexpr int32_t kByWork = kSwitchByWork;
  void SwitchAt(int32_t position) { nSwitchAt = position; }
  // Whether the last call moved to the suffix array search, and the work
  // its bucket search spent.
  bool UsedSuffixArray() const { return bSuffixSearch; }
  uint32_t BucketWork() const { return nBucketWork; }
};

// The walk that the codec chooses for this processor.
inline lz77::BucketWalkPath FastestWalk() {
  return lz77::BucketWalkPathAvailable(lz77::BucketWalkPath::kSse2) ? lz77::BucketWalkPath::kSse2
                                                                    : lz77::BucketWalkPath::kPlain;
}

// The build of the suffix search that the codec chooses for this processor.
inline lz77::SuffixPath FastestSuffixPath() {
  return lz77::SuffixPathAvailable(lz77::SuffixPath::kSse2) ? lz77::SuffixPath::kSse2 : lz77::SuffixPath::kPlain;
}

struct SearchPath {
  std::string name;
  int32_t switchAt;
  lz77::BucketWalkPath walk = FastestWalk();
  lz77::SuffixPath suffix = FastestSuffixPath();
};

inline constexpr int32_t kNeverSwitch = std::numeric_limits<int32_t>::max();

// Every path for an input of `len` bytes: the automatic one, each search
// alone, and moves early, in the middle and near the end; the bucket
// search alone and the automatic path once more on the plain walk; and
// where the plain build of the suffix search is not the one chosen, the
// suffix search alone, a move in the middle and the automatic path on it.
inline std::vector<SearchPath> SearchPaths(int32_t len) {
  std::vector<SearchPath> paths = {{"auto", PathCodec::kByWork},
                                   {"buckets only", kNeverSwitch},
                                   {"suffix array only", 0},
                                   {"move at 3", 3},
                                   {"move at len/2", len / 2},
                                   {"move at len-3", len - 3},
                                   {"buckets only, plain walk", kNeverSwitch, lz77::BucketWalkPath::kPlain},
                                   {"auto, plain walk", PathCodec::kByWork, lz77::BucketWalkPath::kPlain}};
  constexpr lz77::SuffixPath kPlainSuffix = lz77::SuffixPath::kPlain;
  if (FastestSuffixPath() != kPlainSuffix && lz77::SuffixPathAvailable(kPlainSuffix)) {
    paths.push_back({"suffix array only, plain suffix build", 0, FastestWalk(), kPlainSuffix});
    paths.push_back({"move at len/2, plain suffix build", len / 2, FastestWalk(), kPlainSuffix});
    paths.push_back({"auto, plain suffix build", PathCodec::kByWork, FastestWalk(), kPlainSuffix});
  }
  return paths;
}

// Every search of the codec on one walk while it lives, then the walk
// before it again.
class ForcedWalk {
 public:
  explicit ForcedWalk(lz77::BucketWalkPath walk) : before_(lz77::BucketWalkActivePath()) {
    lz77::BucketWalkForcePath(walk);
  }
  ~ForcedWalk() { lz77::BucketWalkForcePath(before_); }
  ForcedWalk(const ForcedWalk&) = delete;
  ForcedWalk& operator=(const ForcedWalk&) = delete;

 private:
  lz77::BucketWalkPath before_;
};

// The same for the build of the suffix search.
class ForcedSuffixPath {
 public:
  explicit ForcedSuffixPath(lz77::SuffixPath path) : before_(lz77::ActiveSuffixPath()) {
    lz77::SuffixPathForce(path);
  }
  ~ForcedSuffixPath() { lz77::SuffixPathForce(before_); }
  ForcedSuffixPath(const ForcedSuffixPath&) = delete;
  ForcedSuffixPath& operator=(const ForcedSuffixPath&) = delete;

 private:
  lz77::SuffixPath before_;
};

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_SEARCH_PATHS_H
