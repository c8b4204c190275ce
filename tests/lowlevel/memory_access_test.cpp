// Loads and stores of a fixed byte order against the bytes 01 02 .. 08, at
// every misalignment; the partial-width helpers at every width, including
// that a store writes no byte past its width; the comparison helpers at
// every first differing byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

#include "common/memory_access.h"
#include "tests/common/test_data.h"

namespace {

constexpr std::array<uint8_t, 8> kCounting = {1, 2, 3, 4, 5, 6, 7, 8};

// A buffer of `fill` with the counting bytes at `at`.
std::array<uint8_t, 24> CountingAt(size_t at, uint8_t fill = 0xAA) {
  std::array<uint8_t, 24> buf;
  buf.fill(fill);
  for (size_t i = 0; i < kCounting.size(); ++i) buf[at + i] = kCounting[i];
  return buf;
}

TEST(MemoryAccess, FixedOrderLoadsAtEveryAlignment) {
  for (size_t at = 0; at < 8; ++at) {
    const auto buf = CountingAt(at);
    const uint8_t* p = buf.data() + at;
    EXPECT_EQ(kelp::LoadLe16(p), 0x0201u) << at;
    EXPECT_EQ(kelp::LoadLe32(p), 0x04030201u) << at;
    EXPECT_EQ(kelp::LoadLe64(p), 0x0807060504030201u) << at;
    EXPECT_EQ(kelp::LoadBe16(p), 0x0102u) << at;
    EXPECT_EQ(kelp::LoadBe32(p), 0x01020304u) << at;
    EXPECT_EQ(kelp::LoadBe64(p), 0x0102030405060708u) << at;
    EXPECT_EQ(kelp::LoadBe<uint16_t>(p), 0x0102u) << at;
    EXPECT_EQ(kelp::LoadBe<uint32_t>(p), 0x01020304u) << at;
    EXPECT_EQ(kelp::LoadBe<uint64_t>(p), 0x0102030405060708u) << at;
  }
}

// Each store puts the value's bytes in its order at a misaligned address
// and leaves the bytes on either side alone.
TEST(MemoryAccess, FixedOrderStoresWriteTheirWidthOnly) {
  struct Case {
    const char* name;
    void (*store)(uint8_t*);
    size_t width;
  };
  const Case cases[] = {
      {"StoreLe16", [](uint8_t* p) { kelp::StoreLe16(p, 0x0201); }, 2},
      {"StoreLe32", [](uint8_t* p) { kelp::StoreLe32(p, 0x04030201); }, 4},
      {"StoreLe64", [](uint8_t* p) { kelp::StoreLe64(p, 0x0807060504030201); }, 8},
      {"StoreBe16", [](uint8_t* p) { kelp::StoreBe16(p, 0x0102); }, 2},
      {"StoreBe32", [](uint8_t* p) { kelp::StoreBe32(p, 0x01020304); }, 4},
      {"StoreBe64", [](uint8_t* p) { kelp::StoreBe64(p, 0x0102030405060708); }, 8},
  };
  for (const Case& c : cases) {
    for (size_t at = 1; at < 8; at += 3) {
      std::array<uint8_t, 24> buf;
      buf.fill(0xAA);
      c.store(buf.data() + at);
      std::array<uint8_t, 24> want;
      want.fill(0xAA);
      for (size_t i = 0; i < c.width; ++i) want[at + i] = kCounting[i];
      EXPECT_EQ(kelp::test::ToHex(buf.data(), buf.size()), kelp::test::ToHex(want.data(), want.size()))
          << c.name << " at " << at;
    }
  }
}

TEST(MemoryAccess, ByteSwaps) {
  EXPECT_EQ(kelp::ByteSwap16(0x0102), 0x0201);
  EXPECT_EQ(kelp::ByteSwap32(0x01020304u), 0x04030201u);
  EXPECT_EQ(kelp::ByteSwap64(0x0102030405060708u), 0x0807060504030201u);
}

template <int n>
void CheckWidth() {
  const auto buf = CountingAt(3);
  uint64_t want = 0;
  for (int i = 0; i < n; ++i) want = want << 8 | kCounting[static_cast<size_t>(i)];
  EXPECT_EQ(kelp::LoadBeBytes<n>(buf.data() + 3), want) << "LoadBeBytes<" << n << ">";

  std::array<uint8_t, 24> out;
  out.fill(0xAA);
  kelp::StoreLeBytes<n>(out.data() + 3, 0x0807060504030201u);
  std::array<uint8_t, 24> expect;
  expect.fill(0xAA);
  for (int i = 0; i < n; ++i) expect[3 + static_cast<size_t>(i)] = kCounting[static_cast<size_t>(i)];
  EXPECT_EQ(kelp::test::ToHex(out.data(), out.size()), kelp::test::ToHex(expect.data(), expect.size()))
      << "StoreLeBytes<" << n << ">";
}

TEST(MemoryAccess, PartialWidthsAtEveryWidth) {
  [&]<int... n>(std::integer_sequence<int, n...>) { (CheckWidth<n + 1>(), ...); }(
      std::make_integer_sequence<int, 8>{});
  std::array<uint8_t, 4> untouched = {0xAA, 0xAA, 0xAA, 0xAA};
  kelp::StoreLeBytes<0>(untouched.data() + 1, ~uint64_t{0});
  EXPECT_EQ(kelp::test::ToHex(untouched.data(), untouched.size()), "AA AA AA AA");
}

// Two buffers that agree in their first k bytes: EqualBytes counts k, and
// PrefixMask(k) covers exactly the bytes that agree.
TEST(MemoryAccess, FirstDifferingByteOfTwoLoads) {
  for (int32_t k = 0; k < 8; ++k) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      auto a = CountingAt(0);
      auto b = a;
      b[static_cast<size_t>(k)] ^= flip;
      const uint64_t difference = kelp::Load64(a.data()) ^ kelp::Load64(b.data());
      EXPECT_EQ(kelp::EqualBytes(difference), k) << "k=" << k << " flip=" << int{flip};
      if (k > 0) {
        EXPECT_EQ(difference & kelp::PrefixMask(k), 0u) << k;
      }
      EXPECT_NE(difference & kelp::PrefixMask(k + 1), 0u) << k;
    }
  }
  EXPECT_EQ(kelp::PrefixMask(8), ~uint64_t{0});
}

}  // namespace
