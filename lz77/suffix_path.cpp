// The chooser of the suffix search's build (suffix_path.h).
#include "suffix_path.h"

#include "processor_sse2.h"

namespace kelp::lz77 {
namespace {

// The path of the build that every target has.
constexpr SuffixPath kFirstBuild =
#if defined(KELP_LZ77_SSE2_FORMS)
    SuffixPath::kSse2;
#else
    SuffixPath::kPlain;
#endif

// The first build needs no processor check. Where it is kSse2, kPlain is unavailable, since only
// one build exists there.
bool Supported(SuffixPath path) {
  if (path == kFirstBuild) return true;
#if defined(KELP_LZ77_SSE2_SECOND_BUILD)
  return path == SuffixPath::kSse2 && ProcessorHasSse2();
#else
  return false;
#endif
}

}  // namespace

// Constant-initialized, so a search run from another file's static constructor already finds -1
// and goes to the chooser.
std::atomic<int> g_activeSuffixPath{-1};

SuffixPath ChooseSuffixPath() {
  const SuffixPath path = Supported(SuffixPath::kSse2) ? SuffixPath::kSse2 : kFirstBuild;
  g_activeSuffixPath.store(static_cast<int>(path), std::memory_order_relaxed);
  return path;
}

const char* SuffixPathName(SuffixPath path) {
  switch (path) {
    case SuffixPath::kPlain: return "plain";
    case SuffixPath::kSse2: return "sse2";
  }
  return "unknown";
}

bool SuffixPathAvailable(SuffixPath path) {
  const int p = static_cast<int>(path);
  // A number cast to the enum, such as 2 or -1, fails the range test before Supported sees it.
  return p >= 0 && p < kSuffixPathCount && Supported(path);
}

bool SuffixPathForce(SuffixPath path) {
  // Checked before the store, because ActiveSuffixPath trusts any value from 0 up without asking
  // the processor again.
  if (!SuffixPathAvailable(path)) return false;
  g_activeSuffixPath.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

}  // namespace kelp::lz77
