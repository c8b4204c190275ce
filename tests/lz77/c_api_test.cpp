// The C functions of kelp/lz77.h against CCompressLZ77 itself: the same
// results and the same bytes in dst on the sample inputs, corrupt streams
// and out-of-range lengths; the size helpers; and a failed allocation that
// comes back as NULL, never as an exception.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/test_data.h"
#include "tests/lz77/sample_inputs.h"

// Global allocation that fails on request: a countdown of allocations that
// still succeed, or -1 for no failure. Only the allocation tests arm it.
namespace {
int g_allocationsBeforeFailure = -1;
// Out of line, so that the compiler does not pair an inlined operator new
// with this free and warn of a mismatch.
[[gnu::noinline]] void Release(void* p) { std::free(p); }
}  // namespace

void* operator new(size_t n) {
  if (g_allocationsBeforeFailure == 0) throw std::bad_alloc();
  if (g_allocationsBeforeFailure > 0) --g_allocationsBeforeFailure;
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

using CodecPtr = std::unique_ptr<kelp_lz77, decltype(&kelp_lz77_destroy)>;

CodecPtr Create() { return CodecPtr(kelp_lz77_create(), &kelp_lz77_destroy); }

std::vector<std::pair<std::string, std::vector<uint8_t>>> Samples() {
  auto rng = kelp::test::SeededRng(907);
  return {
      {"random 300", kelp::test::RandomBytes(rng, 300)},
      {"few symbols 5000", kelp::test::FewSymbols(rng, 5000, 3)},
      {"text 40000", kelp::test::TextLike(rng, 40000)},
      {"runs 65536", kelp::test::Runs(rng, 65536, 40)},
      {"periodic 20000", kelp::test::Periodic(rng, 20000, 77, 500)},
      {"repeat abc 2", kelp::test::Repeat("abc", 2)},
      {"furthest write", kelp::test::FurthestWriteInput()},
  };
}

// dst is len + 6 bytes of 0xA5: the bytes past the stream must agree too.
std::vector<uint8_t> Room(const std::vector<uint8_t>& in) {
  return std::vector<uint8_t>(in.size() + 6, 0xA5);
}

TEST(Lz77CApi, CompressAndDecompressGiveTheClassesResultsAndBytes) {
  auto codec = std::make_unique<CCompressLZ77>();
  CodecPtr c = Create();
  ASSERT_NE(c, nullptr);
  for (const auto& [name, in] : Samples()) {
    const auto len = static_cast<int32_t>(in.size());
    ASSERT_EQ(kelp_lz77_compress_bound(len), len + 6) << name;
    std::vector<uint8_t> want = Room(in), got = Room(in);
    const int32_t wantSize = codec->Compress(in.data(), len, want.data());
    EXPECT_EQ(kelp_lz77_compress(c.get(), in.data(), len, got.data()), wantSize) << name;
    EXPECT_EQ(got, want) << name;
    if (wantSize <= 0) continue;

    // Decompress reads at most max_stream_read bytes: pad the stream so.
    std::vector<uint8_t> stream(want.begin(), want.begin() + wantSize);
    stream.resize(static_cast<size_t>(kelp_lz77_max_stream_read(len)) + 8, 0);
    std::vector<uint8_t> outClass(in.size(), 0x5A), outC(in.size(), 0x5A);
    EXPECT_EQ(codec->Decompress(outClass.data(), len, stream.data()), 1) << name;
    EXPECT_EQ(kelp_lz77_decompress(c.get(), outC.data(), len, stream.data()), 1) << name;
    EXPECT_EQ(outC, in) << name;
    EXPECT_EQ(outC, outClass) << name;
  }
}

TEST(Lz77CApi, OutOfRangeLengthsAndCorruptStreamsAsTheClassGivesThem) {
  auto codec = std::make_unique<CCompressLZ77>();
  CodecPtr c = Create();
  ASSERT_NE(c, nullptr);
  const std::vector<uint8_t> in(65537, 'x');
  for (int32_t len : {std::numeric_limits<int32_t>::min(), -1, 0, 1, 65537}) {
    std::vector<uint8_t> want(16, 0xA5), got(16, 0xA5);
    EXPECT_EQ(kelp_lz77_compress(c.get(), in.data(), len, got.data()),
              codec->Compress(in.data(), len, want.data()))
        << len;
    EXPECT_EQ(got, want) << len;
    EXPECT_EQ(kelp_lz77_decompress(c.get(), got.data(), len, in.data()),
              codec->Decompress(want.data(), len, in.data()))
        << len;
    EXPECT_EQ(got, want) << len;
  }
  // Literals 'a' 'b' 'c', then a match of length 2 from position 3, which
  // does not exist yet: the call stops with 0, dst holding "abc".
  const std::vector<uint8_t> corrupt = kelp::test::FromHex("30 98 8C 76 00 00 00 00 00 00 00 00");
  std::vector<uint8_t> want(8, 0x5A), got(8, 0x5A);
  const int32_t wantResult = codec->Decompress(want.data(), 8, corrupt.data());
  EXPECT_EQ(wantResult, 0);
  EXPECT_EQ(want[2], 'c');
  EXPECT_EQ(kelp_lz77_decompress(c.get(), got.data(), 8, corrupt.data()), wantResult);
  EXPECT_EQ(got, want);
}

TEST(Lz77CApi, SizeHelpers) {
  struct Case {
    int32_t len, compressBound, maxStreamRead;
  };
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  for (const Case& k : {Case{kMin, 0, 0}, Case{-1, 0, 0}, Case{0, 0, 0}, Case{1, 7, 6},
                        Case{2, 8, 8}, Case{65536, 65542, 73733}, Case{65537, 0, 0},
                        Case{kMax, 0, 0}}) {
    volatile int32_t len = k.len;  // at run time, where an overflow would show
    EXPECT_EQ(kelp_lz77_compress_bound(len), k.compressBound) << k.len;
    EXPECT_EQ(kelp_lz77_max_stream_read(len), k.maxStreamRead) << k.len;
    EXPECT_EQ(Lz77MaxStreamRead(len), k.maxStreamRead) << k.len;
  }
  static_assert(Lz77MaxStreamRead(std::numeric_limits<int32_t>::max()) == 0);
}

TEST(Lz77CApi, CreateGivesNullWhenAnAllocationFails) {
  // The object, its node pool and its search tables: whichever allocation
  // fails, create returns NULL and keeps nothing (the leak checker of the
  // sanitizer build would see what it kept).
  for (int succeeding = 0; succeeding < 3; ++succeeding) {
    g_allocationsBeforeFailure = succeeding;
    kelp_lz77* codec = kelp_lz77_create();
    g_allocationsBeforeFailure = -1;
    EXPECT_EQ(codec, nullptr) << succeeding;
    kelp_lz77_destroy(codec);
  }
  CodecPtr c = Create();
  EXPECT_NE(c, nullptr);
  kelp_lz77_destroy(nullptr);
}

}  // namespace
