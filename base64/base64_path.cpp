// The path chooser: the processor's features read once with CPUID, the
// active kernels held in one atomic pointer. Every table it can point to is
// a constant, so relaxed loads and stores are enough on any thread, and two
// threads that race on the first call store the same pointer.
#include <atomic>

#include "base64_kernels.h"
#include "base64_path.h"

#if defined(KELP_BASE64_X86)
#include <cpuid.h>
#endif

namespace kelp::base64 {
namespace {

constexpr Base64Kernels kKernels[kBase64PathCount] = {
    {nullptr, nullptr, nullptr, nullptr},
#if defined(KELP_BASE64_X86)
    {EncodeBlocksSsse3, EncodeLinesSsse3, DecodeBlocksSsse3, DecodeLinesSsse3},
    {EncodeBlocksAvx2, EncodeLinesAvx2, DecodeBlocksAvx2, DecodeLinesAvx2},
#else
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
#endif
};

#if defined(KELP_BASE64_X86)
// XCR0 through XGETBV; only called when CPUID reports OSXSAVE.
uint64_t ReadXcr0() {
  uint32_t lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t{hi} << 32) | lo;
}

// Bit p set: path p runs on this processor.
int ReadSupportedPaths() {
  int paths = 1 << static_cast<int>(Base64Path::kPortable);
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return paths;
  if ((ecx & bit_SSSE3) != 0) paths |= 1 << static_cast<int>(Base64Path::kSsse3);
  bool osSavesYmm = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (ReadXcr0() & 0x6) == 0x6;
  if (osSavesYmm && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0) {
    paths |= 1 << static_cast<int>(Base64Path::kAvx2);
  }
  return paths;
}
#else
int ReadSupportedPaths() { return 1 << static_cast<int>(Base64Path::kPortable); }
#endif

// -1 until first read; CPUID gives the same answer to every thread.
std::atomic<int> g_supported{-1};

bool Supported(Base64Path path) {
  int paths = g_supported.load(std::memory_order_relaxed);
  if (paths < 0) {
    paths = ReadSupportedPaths();
    g_supported.store(paths, std::memory_order_relaxed);
  }
  return (paths >> static_cast<int>(path)) & 1;
}

Base64Path Fastest() {
  for (int p = kBase64PathCount - 1; p > 0; --p) {
    if (Supported(static_cast<Base64Path>(p))) return static_cast<Base64Path>(p);
  }
  return Base64Path::kPortable;
}

}  // namespace

// Null until the first call chooses; always one of kKernels after.
std::atomic<const Base64Kernels*> g_activeBase64Kernels{nullptr};

const Base64Kernels& ChooseBase64Kernels() {
  const Base64Kernels* k = g_activeBase64Kernels.load(std::memory_order_relaxed);
  if (k == nullptr) {
    k = &kKernels[static_cast<int>(Fastest())];
    g_activeBase64Kernels.store(k, std::memory_order_relaxed);
  }
  return *k;
}

const char* Base64PathName(Base64Path path) {
  switch (path) {
    case Base64Path::kPortable: return "portable";
    case Base64Path::kSsse3: return "ssse3";
    case Base64Path::kAvx2: return "avx2";
  }
  return "unknown";
}

bool Base64PathAvailable(Base64Path path) {
  int p = static_cast<int>(path);
  return p >= 0 && p < kBase64PathCount && Supported(path);
}

Base64Path Base64ActivePath() {
  return static_cast<Base64Path>(&ActiveBase64Kernels() - kKernels);
}

bool Base64ForcePath(Base64Path path) {
  if (!Base64PathAvailable(path)) return false;
  g_activeBase64Kernels.store(&kKernels[static_cast<int>(path)], std::memory_order_relaxed);
  return true;
}

}  // namespace kelp::base64
