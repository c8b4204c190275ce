// The bucket walk in SSE2: the quick test four or eight candidates at a
// time, one branch for a group that real data turns away nearly always,
// and the full measure 16 bytes a compare. Only the functions of this file
// are compiled for SSE2; a 32-bit build calls them once CPUID has reported
// it.
#include "bucket_walk.h"

#if defined(KELP_LZ77_SSE2_WALK)
#include "common/compiler.h"
#define KELP_LZ77_WALK_TARGET KELP_TARGET("sse2")
#include "bucket_walk_sse2.h"

namespace kelp::lz77 {

// Realigns a 32-bit Windows caller's stack before vectors are spilled.
KELP_REALIGN_STACK KELP_LZ77_WALK_TARGET bool WalkBucketSse2(const BucketWalk& walk, int32_t& bestLen,
                                                             int32_t& bestPos, uint32_t& spent) {
  return WalkBucket<GroupTest, Sse2Measure>(walk, GroupTest(walk.current), bestLen, bestPos, spent);
}

}  // namespace kelp::lz77
#endif
