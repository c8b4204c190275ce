// The codec object when its allocations fail: this program replaces the
// array forms of operator new with ones that fail on request, so the first
// or the second of the object's two blocks can be refused. A failed object
// keeps neither (LeakSanitizer sees a block left behind), the nothrow form
// reports it through Ready(), and the plain form throws std::bad_alloc.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <kelp/lz77.h>

namespace {

int g_arrayNewsBeforeFailure = -1;  // -1: never fail
int g_arrayNews = 0;

void* ArrayNew(std::size_t size) noexcept {
  ++g_arrayNews;
  if (g_arrayNewsBeforeFailure >= 0 && g_arrayNewsBeforeFailure-- == 0) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new[](std::size_t size) {
  if (void* p = ArrayNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ArrayNew(size); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Fails the (n + 1)th array allocation from now on.
struct FailAfter {
  explicit FailAfter(int n) { g_arrayNewsBeforeFailure = n; }
  ~FailAfter() { g_arrayNewsBeforeFailure = -1; }
};

TEST(CodecAllocFailure, NothrowObjectKeepsNothingWhenEitherBlockFails) {
  for (int n : {0, 1}) {
    FailAfter fail(n);
    g_arrayNews = 0;
    CCompressLZ77 codec(std::nothrow);
    ASSERT_GT(g_arrayNews, n) << "the failing allocation was reached";
    EXPECT_FALSE(codec.Ready()) << "allocation " << n << " failed";
  }
}

TEST(CodecAllocFailure, PlainObjectThrowsBadAlloc) {
  for (int n : {0, 1}) {
    FailAfter fail(n);
    EXPECT_THROW(CCompressLZ77 codec, std::bad_alloc) << n;
  }
}

TEST(CodecAllocFailure, ReadyObjectCompresses) {
  CCompressLZ77 codec(std::nothrow);
  ASSERT_TRUE(codec.Ready());
  std::vector<uint8_t> in(1000, 'a'), stream(in.size() + 6), back(in.size());
  const int32_t n = codec.Compress(in.data(), static_cast<int32_t>(in.size()), stream.data());
  ASSERT_GT(n, 0);
  ASSERT_EQ(codec.Decompress(back.data(), static_cast<int32_t>(back.size()), stream.data()), 1);
  EXPECT_EQ(back, in);
}

}  // namespace
