// The bucket search's walk over the candidates of one bucket, and the choice
// of the code that runs it. The walk is compiled twice: plainly, for any
// processor (match_finder.cpp), and with SSE2 (bucket_walk_sse2.cpp), which
// tests groups of four and eight candidates at a time; both give the same
// result and spend the same work. The SSE2 walk is the one x86-64 always
// has; a 32-bit x86 build takes it only once CPUID has reported SSE2. Not
// part of the public interface.
#ifndef KELP_LZ77_BUCKET_WALK_H
#define KELP_LZ77_BUCKET_WALK_H

#include <atomic>
#include <cstdint>

namespace kelp::lz77 {

// One bucket search while at least eight bytes of input remain: the
// bucket's nodes from the newest the window holds down to its floor, and
// what the search may spend.
struct BucketWalk {
  const uint8_t* window;
  const uint8_t* current;  // the input at the position searched
  int32_t windowSize;
  int32_t inputLeft;  // no match is longer
  const uint16_t* positions;
  uint32_t newest;
  uint32_t floor;
  uint32_t allowance;
};

// Work a walk counts: one unit per candidate tested, and for each candidate
// measured in full kMeasureCost more plus one per kBytesPerCandidate bytes
// compared (roughly a nanosecond each).
inline constexpr uint32_t kBytesPerCandidate = 4;
inline constexpr uint32_t kMeasureCost = 32;

// Improves (bestLen, bestPos) with each strictly longer candidate, newest
// first. Adds the work spent to `spent` and returns true, or returns false
// once the work would reach the allowance (the result is then unusable).
using WalkBucketFn = bool (*)(const BucketWalk& walk, int32_t& bestLen, int32_t& bestPos,
                              uint32_t& spent);

bool WalkBucketPlain(const BucketWalk& walk, int32_t& bestLen, int32_t& bestPos, uint32_t& spent);
#if defined(__x86_64__) || defined(__i386__)
#define KELP_LZ77_SSE2_WALK 1
bool WalkBucketSse2(const BucketWalk& walk, int32_t& bestLen, int32_t& bestPos, uint32_t& spent);
#endif

enum class BucketWalkPath : int {
  kPlain = 0,  // plain C++, every processor
  kSse2 = 1,   // x86 with SSE2: four or eight candidates a test
};
inline constexpr int kBucketWalkPathCount = 2;

// The walk in use, chosen on first use: a relaxed load of one pointer.
extern std::atomic<WalkBucketFn> g_activeBucketWalk;
WalkBucketFn ChooseBucketWalk();
inline WalkBucketFn ActiveBucketWalk() {
  const WalkBucketFn walk = g_activeBucketWalk.load(std::memory_order_relaxed);
  return walk != nullptr ? walk : ChooseBucketWalk();
}

// For tests and benchmarks: "plain", "sse2"; whether this build and
// processor have a path; the path in use; and making every later search on
// any thread use one (false, and nothing changed, when it is not
// available).
const char* BucketWalkPathName(BucketWalkPath path);
bool BucketWalkPathAvailable(BucketWalkPath path);
BucketWalkPath BucketWalkActivePath();
bool BucketWalkForcePath(BucketWalkPath path);

}  // namespace kelp::lz77

#endif  // KELP_LZ77_BUCKET_WALK_H
