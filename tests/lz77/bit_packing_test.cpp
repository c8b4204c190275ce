// Logarithms and the bit copy, on the documented values and against a
// bit-by-bit reference over random fields.
#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/test_data.h"

namespace {

using C = CCompressLZ77;

// Zero and negative arguments give -1 from both functions. For positive ones the two results agree
// exactly at powers of two and differ by one elsewhere: 8 gives 3 and 3, 9 gives 4 and 3.
TEST(Log2, DocumentedValues) {
  struct Case {
    int32_t n, ceil, floor;
  };
  const Case cases[] = {{-65536, -1, -1}, {-1, -1, -1}, {0, -1, -1},     {1, 0, 0},
                        {2, 1, 1},        {3, 2, 1},    {4, 2, 2},       {5, 3, 2},
                        {7, 3, 2},        {8, 3, 3},    {9, 4, 3},       {255, 8, 7},
                        {256, 8, 8},      {257, 9, 8},  {65535, 16, 15}, {65536, 16, 16},
                        {65537, 17, 16},  {1 << 30, 30, 30}};
  for (const Case& c : cases) {
    EXPECT_EQ(C::CeilLog2(c.n), c.ceil) << c.n;
    EXPECT_EQ(C::FloorLog2(c.n), c.floor) << c.n;
  }
}

TEST(Log2, BracketsEveryWindowSize) {
  for (int32_t n = 1; n <= 65537; ++n) {
    const int32_t c = C::CeilLog2(n), f = C::FloorLog2(n);
    // The ceiling must be the smallest c with 2^c >= n: for n = 5, 8 >= 5 but 4 < 5, so c = 3. The
    // c == 0 case, reached at n = 1, has no smaller power to test and keeps the shift count from
    // going negative.
    ASSERT_TRUE((int64_t{1} << c) >= n && (c == 0 || (int64_t{1} << (c - 1)) < n)) << n;
    ASSERT_TRUE((int64_t{1} << f) <= n && (int64_t{1} << (f + 1)) > n) << n;
  }
}

TEST(Log2, LargeArgumentsNeitherOverflowNorHang) {
  EXPECT_EQ(C::CeilLog2(1 << 30), 30);
  // The answer 31 stands for 2^31, which an int32_t cannot hold, so a search that doubled a signed
  // 32-bit power up to n would overflow here.
  EXPECT_EQ(C::CeilLog2((1 << 30) + 1), 31);
  EXPECT_EQ(C::CeilLog2(INT32_MAX), 31);
  EXPECT_EQ(C::FloorLog2((1 << 30) + 1), 30);
  EXPECT_EQ(C::FloorLog2(INT32_MAX), 30);
  EXPECT_EQ(C::FloorLog2(INT32_MIN), -1);
}

TEST(MoveBitPos, Examples) {
  struct Case {
    int32_t byte, bit, bits, wantByte, wantBit;
  };
  // The bit offset and the count add up, and whole bytes carry over: from 3:5, 5 + 11 = 16 bits
  // lands on 5:0; from 2:6, 6 + 48 = 54 is six bytes and 6 bits, so 8:6.
  const Case cases[] = {{0, 7, 1, 1, 0}, {3, 5, 11, 5, 0}, {2, 6, 48, 8, 6},
                        {4, 3, 0, 4, 3}, {4, 3, 8, 5, 3}};
  for (const Case& c : cases) {
    int32_t byte = c.byte, bit = c.bit;
    C::MoveBitPos(byte, bit, c.bits);
    EXPECT_EQ(byte, c.wantByte);
    EXPECT_EQ(bit, c.wantBit);
  }
}

TEST(TestBit, MostSignificantIsBitZero) {
  EXPECT_TRUE(C::TestBit(0x80, 0));
  EXPECT_TRUE(C::TestBit(0x01, 7));
  EXPECT_FALSE(C::TestBit(0x80, 7));
  for (int32_t b = 0; b < 8; ++b) {
    EXPECT_TRUE(C::TestBit(static_cast<uint8_t>(0x80 >> b), b));
    // The complement has bit b alone clear, so reading a neighbouring bit by mistake would return
    // true.
    EXPECT_FALSE(C::TestBit(static_cast<uint8_t>(~(0x80 >> b)), b));
  }
}

TEST(SwapByteOrder, ReversesMemoryImageAndUndoesItself) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  uint32_t w;
  // Going through memcpy both ways compares bytes in memory, so the expectation holds whatever the
  // host's byte order.
  std::memcpy(&w, bytes, 4);
  C::SwapByteOrder(w);
  uint8_t out[4];
  std::memcpy(out, &w, 4);
  EXPECT_EQ(kelp::test::ToHex(out, 4), "04 03 02 01");
  C::SwapByteOrder(w);
  std::memcpy(out, &w, 4);
  EXPECT_EQ(kelp::test::ToHex(out, 4), "01 02 03 04");
}

TEST(CopyBitsInByte, Example) {
  uint8_t dst = 0xFF;
  const uint8_t src = 0x5A;
  // Bits 1 to 4 of 0x5A (0101 1010) are 1011; placed at bits 2 to 5 of 0xFF they give 1110 1111.
  C::CopyBitsInByte(&dst, 2, &src, 1, 4);
  EXPECT_EQ(dst, 0xEF);
  dst = 0x3C;
  C::CopyBitsInByte(&dst, 5, &src, 0, 0);
  EXPECT_EQ(dst, 0x3C);
}

// The reference: one bit at a time, straight from the bit numbering.
void CopyBitByBit(uint8_t* dst, int32_t dstBit, const uint8_t* src, int32_t srcBit, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int32_t s = srcBit + k, d = dstBit + k;
    // Bit 0 is the most significant bit of a byte, hence the shift by 7 - s % 8.
    const bool one = (src[s / 8] >> (7 - s % 8)) & 1;
    const auto mask = static_cast<uint8_t>(0x80 >> (d % 8));
    dst[d / 8] = static_cast<uint8_t>(one ? dst[d / 8] | mask : dst[d / 8] & ~mask);
  }
}

TEST(CopyBitsInByte, MatchesReferenceForEveryField) {
  auto rng = kelp::test::SeededRng(31);
  for (int32_t n = 0; n <= 8; ++n) {
    // Both start bits are bounded so that the field stays within a single byte; at n = 8 that
    // leaves start bit 0 alone.
    for (int32_t sb = 0; sb + n <= 8; ++sb) {
      for (int32_t db = 0; db + n <= 8; ++db) {
        for (int round = 0; round < 8; ++round) {
          const auto src = static_cast<uint8_t>(rng());
          // Both copies start from the same random byte, so the comparison also covers the bits
          // outside the field.
          uint8_t dst = static_cast<uint8_t>(rng()), want = dst;
          C::CopyBitsInByte(&dst, db, &src, sb, n);
          CopyBitByBit(&want, db, &src, sb, n);
          ASSERT_EQ(dst, want) << n << " " << sb << " " << db;
        }
      }
    }
  }
}

TEST(CopyBits, Examples) {
  const uint8_t a0 = 0xA0;
  uint8_t zeros[2] = {0x00, 0x00};
  // The field 101 straddles a byte boundary: 10 fills the last two bits of the first byte, 1 the
  // top bit of the second.
  C::CopyBits(zeros, 6, &a0, 0, 3);
  EXPECT_EQ(kelp::test::ToHex(zeros, 2), "02 80");
  const uint8_t x40 = 0x40;
  uint8_t ones[2] = {0xFF, 0xFF};
  C::CopyBits(ones, 6, &x40, 0, 3);
  EXPECT_EQ(kelp::test::ToHex(ones, 2), "FD 7F");
}

TEST(CopyBits, NineBitsAtBitSevenKeepTheRest) {
  const uint8_t src[2] = {0x00, 0x00};
  uint8_t dst[3] = {0xFF, 0xFF, 0xFF};
  // One bit ends the first byte and eight fill the second.
  C::CopyBits(dst, 7, src, 0, 9);
  EXPECT_EQ(kelp::test::ToHex(dst, 3), "FE 00 FF");
}

// Fields of every start bit and many lengths, placed with one byte of
// margin either side that must not change; the source sits at the end of
// its buffer so a read past the field would run off it (under a sanitizer).
TEST(CopyBits, MatchesReferenceAndTouchesOnlyTheField) {
  auto rng = kelp::test::SeededRng(32);
  for (int32_t n = 0; n <= 70; ++n) {
    for (int32_t sb = 0; sb < 8; ++sb) {
      for (int32_t db = 0; db < 8; ++db) {
        // Rounded up to whole bytes: 2 bits from bit 7 need (7 + 2 + 7) / 8 = 2.
        const size_t srcBytes = static_cast<size_t>((sb + n + 7) / 8);
        const size_t dstBytes = static_cast<size_t>((db + n + 7) / 8);
        std::vector<uint8_t> src = kelp::test::RandomBytes(rng, srcBytes);
        std::vector<uint8_t> dst = kelp::test::RandomBytes(rng, dstBytes + 2);
        std::vector<uint8_t> want = dst;
        C::CopyBits(dst.data() + 1, db, src.data(), sb, n);
        CopyBitByBit(want.data() + 1, db, src.data(), sb, n);
        ASSERT_EQ(dst, want) << n << " " << sb << " " << db;
      }
    }
  }
}

}  // namespace
