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
  static constexpr int32_t kDeepByWork = CCompressLZ77::kDeepByWork;
  void SwitchAt(int32_t position) { nSwitchAt = position; }
  // Where the bucket search takes the deep tables, with keys of `bytes`
  // when forced.
  void DeepAt(int32_t position, int32_t bytes) {
    nDeepAt = position;
    nDeepAtBytes = bytes;
  }
  // Whether the last call moved to the suffix array search, and the work
  // its bucket search spent; the length of the deep keys it took, 0 for
  // none.
  bool UsedSuffixArray() const { return bSuffixSearch; }
  uint32_t BucketWork() const { return nBucketWork; }
  int32_t DeepKeyBytes() const { return bDeepSearch ? nDeepBytes : 0; }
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

inline constexpr int32_t kNeverSwitch = std::numeric_limits<int32_t>::max();

struct SearchPath {
  std::string name;
  int32_t switchAt;
  lz77::BucketWalkPath walk = FastestWalk();
  lz77::SuffixPath suffix = FastestSuffixPath();
  int32_t deepAt = PathCodec::kDeepByWork;  // where the bucket search takes the deep tables
  int32_t deepBytes = 6;                    // their keys' length when forced
};

// Sets a codec (PathCodec, or the tests' LibraryIndex) on a path's
// searches; the walk and the suffix build are set apart, for every codec.
template <typename Codec>
void SetPath(Codec& codec, const SearchPath& path) {
  codec.SwitchAt(path.switchAt);
  codec.DeepAt(path.deepAt, path.deepBytes);
}

// Every path for an input of `len` bytes: the automatic one, each search
// alone, and moves early, in the middle and near the end; the bucket
// search alone and the automatic path once more on the plain walk; the
// bucket search with the deep tables from the start (with each length of
// key, on both walks), before a move, and never; and where the plain
// build of the suffix search is not the one chosen, the suffix search
// alone, a move in the middle and the automatic path on it. The deep
// tables are left to the work wherever a path does not name them.
inline std::vector<SearchPath> SearchPaths(int32_t len) {
  constexpr lz77::BucketWalkPath kPlainWalk = lz77::BucketWalkPath::kPlain;
  const lz77::BucketWalkPath fastest = FastestWalk();
  const lz77::SuffixPath suffix = FastestSuffixPath();
  std::vector<SearchPath> paths = {
      {"auto", PathCodec::kByWork},
      {"buckets only", kNeverSwitch},
      {"suffix array only", 0},
      {"move at 3", 3},
      {"move at len/2", len / 2},
      {"move at len-3", len - 3},
      {"buckets only, plain walk", kNeverSwitch, kPlainWalk},
      {"auto, plain walk", PathCodec::kByWork, kPlainWalk},
      {"buckets only, deep tables from the start", kNeverSwitch, fastest, suffix, 0, 6},
      {"buckets only, deep tables of 8-byte keys from the start", kNeverSwitch, fastest, suffix, 0, 8},
      {"buckets only, deep tables of 5-byte keys from the start, plain walk", kNeverSwitch, kPlainWalk, suffix, 0,
       5},
      {"deep tables from 3, move at len/2", len / 2, fastest, suffix, 3, 6},
      {"buckets only, no deep tables", kNeverSwitch, fastest, suffix, kNeverSwitch, 6}};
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
