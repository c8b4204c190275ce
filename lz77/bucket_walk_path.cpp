// The walk chooser: SSE2 where the processor has it, read once with CPUID
// on 32-bit x86 (x86-64 always has it), the walk in use held in one atomic
// pointer. Every walk gives the same results, so relaxed loads and stores
// are enough on any thread, and two threads that race on the first search
// store the same pointer.
#include <atomic>

#include "bucket_walk.h"
#include "processor_sse2.h"

namespace kelp::lz77 {
namespace {

#if defined(KELP_LZ77_SSE2_WALK)
constexpr WalkBucketFn kWalks[kBucketWalkPathCount] = {WalkBucketPlain, WalkBucketSse2};
#else
constexpr WalkBucketFn kWalks[kBucketWalkPathCount] = {WalkBucketPlain, nullptr};
#endif

// Whether this build holds the SSE2 walk and the processor can run it.
bool CanWalkSse2() {
#if defined(KELP_LZ77_SSE2_WALK)
  return ProcessorHasSse2();
#else
  return false;
#endif
}

// -1 until first read; CPUID gives the same answer to every thread.
std::atomic<int> g_hasSse2{-1};

bool Supported(BucketWalkPath path) {
  if (path == BucketWalkPath::kPlain) return true;
  int sse2 = g_hasSse2.load(std::memory_order_relaxed);
  if (sse2 < 0) {
    sse2 = CanWalkSse2() ? 1 : 0;
    g_hasSse2.store(sse2, std::memory_order_relaxed);
  }
  return path == BucketWalkPath::kSse2 && sse2 == 1;
}

}  // namespace

// Null until the first search chooses; always one of kWalks after.
std::atomic<WalkBucketFn> g_activeBucketWalk{nullptr};

WalkBucketFn ChooseBucketWalk() {
  WalkBucketFn walk = g_activeBucketWalk.load(std::memory_order_relaxed);
  if (walk == nullptr) {
    walk = kWalks[Supported(BucketWalkPath::kSse2) ? 1 : 0];
    g_activeBucketWalk.store(walk, std::memory_order_relaxed);
  }
  return walk;
}

const char* BucketWalkPathName(BucketWalkPath path) {
  switch (path) {
    case BucketWalkPath::kPlain: return "plain";
    case BucketWalkPath::kSse2: return "sse2";
  }
  return "unknown";
}

bool BucketWalkPathAvailable(BucketWalkPath path) {
  const int p = static_cast<int>(path);
  return p >= 0 && p < kBucketWalkPathCount && Supported(path);
}

BucketWalkPath BucketWalkActivePath() {
  return ActiveBucketWalk() == kWalks[0] ? BucketWalkPath::kPlain : BucketWalkPath::kSse2;
}

bool BucketWalkForcePath(BucketWalkPath path) {
  if (!BucketWalkPathAvailable(path)) return false;
  g_activeBucketWalk.store(kWalks[static_cast<int>(path)], std::memory_order_relaxed);
  return true;
}

}  // namespace kelp::lz77
