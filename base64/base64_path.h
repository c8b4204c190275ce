// Which loop does the bulk of Base64Encode and Base64Decode. The fastest one
// the processor supports is chosen on first use; tests and benchmarks may
// force any available one. Not part of the public interface.
#ifndef KELP_BASE64_BASE64_PATH_H
#define KELP_BASE64_BASE64_PATH_H

namespace kelp::base64 {

enum class Base64Path : int {
  kPortable = 0,  // plain C++, every processor
  kSsse3 = 1,     // x86 with SSSE3: 16 characters a step
  kAvx2 = 2,      // x86 with AVX2 enabled by the OS: 32 characters a decode step
};
inline constexpr int kBase64PathCount = 3;

// The name used by tests and benchmarks: "portable", "ssse3", "avx2".
const char* Base64PathName(Base64Path path);

// Whether this build holds the path and this processor can run it.
bool Base64PathAvailable(Base64Path path);

// The path the codec uses now.
Base64Path Base64ActivePath();

// Makes every later call on any thread use `path`; returns false (and
// changes nothing) when the path is not available. For tests and
// benchmarks: the codec's results are the same on every path.
bool Base64ForcePath(Base64Path path);

}  // namespace kelp::base64

#endif  // KELP_BASE64_BASE64_PATH_H
