// The build of the suffix search that runs (sse2_build.h): the SSE2 build
// where the processor has it, read once with CPUID on 32-bit x86, and held
// in one atomic. Every build gives the same tables and the same answers
// from the same tree, so relaxed loads and stores are enough on any
// thread, two threads that race on the first search store the same path,
// and the path may change between any two calls. Not part of the public
// interface.
#ifndef KELP_LZ77_SUFFIX_PATH_H
#define KELP_LZ77_SUFFIX_PATH_H

#include <atomic>
#include <cstdint>

#include "candidate_scan.h"
#include "sse2_build.h"
#include "suffix_array.h"

namespace kelp::lz77 {

enum class SuffixPath : int {
  kPlain = 0,  // plain C++, every processor: 32-bit x86's first build, and other processors' one
  kSse2 = 1,   // SSE2: x86-64's one build, and 32-bit x86's second
};
inline constexpr int kSuffixPathCount = 2;

// The path in use, chosen on first use: a relaxed load of one int.
extern std::atomic<int> g_activeSuffixPath;  // -1 until chosen
SuffixPath ChooseSuffixPath();
inline SuffixPath ActiveSuffixPath() {
  const int path = g_activeSuffixPath.load(std::memory_order_relaxed);
  return path >= 0 ? static_cast<SuffixPath>(path) : ChooseSuffixPath();
}

#if defined(KELP_LZ77_SSE2_SECOND_BUILD)
namespace sse2 {
// The second build's entries (suffix_array_sse2.cpp, candidate_scan_sse2.cpp).
void BuildSuffixTables(const uint8_t* text, int32_t n, const SuffixTables& t);
uint32_t ScanLargestAtMost(const uint16_t* v, uint32_t count, uint32_t bound, uint32_t start);
}  // namespace sse2
#endif

// BuildSuffixTables of the path in use.
inline void BuildSuffixTablesOfActivePath(const uint8_t* text, int32_t n, const SuffixTables& t) {
#if defined(KELP_LZ77_SSE2_SECOND_BUILD)
  if (ActiveSuffixPath() == SuffixPath::kSse2) {
    sse2::BuildSuffixTables(text, n, t);
    return;
  }
#endif
  BuildSuffixTables(text, n, t);
}

// LargestAtMost of the path in use; where there is one build, inlined.
inline uint32_t ScanOfActivePath(const uint16_t* v, uint32_t count, uint32_t bound, uint32_t start) {
#if defined(KELP_LZ77_SSE2_SECOND_BUILD)
  if (ActiveSuffixPath() == SuffixPath::kSse2) return sse2::ScanLargestAtMost(v, count, bound, start);
#endif
  return LargestAtMost(v, count, bound, start);
}

// For tests and benchmarks: "plain", "sse2"; whether this build and
// processor have a path; and making every later search on any thread use
// one (false, and nothing changed, when it is not available).
const char* SuffixPathName(SuffixPath path);
bool SuffixPathAvailable(SuffixPath path);
bool SuffixPathForce(SuffixPath path);

}  // namespace kelp::lz77

#endif  // KELP_LZ77_SUFFIX_PATH_H
