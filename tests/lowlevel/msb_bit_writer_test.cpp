// The bit writer against the tests' bit-by-bit writer: runs of fields of
// every width from every starting bit, over random buffers, change exactly
// the bits the model changes (the bits before the cursor in the first byte,
// and the bits after the last field in the last byte, keep their values, and
// no byte past it is touched), and the cursor ends where the model's does;
// with the 64-bit accumulator and with the 32-bit one of a 32-bit machine,
// which takes fields of more than 24 bits in two pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/msb_bit_writer.h"
#include "tests/common/test_data.h"
#include "tests/lz77/bit_writer.h"

namespace {

template <class Writer>
class MsbBitWriter : public ::testing::Test {};
using Accumulators = ::testing::Types<kelp::MsbBitWriterOf<uint64_t>, kelp::MsbBitWriterOf<uint32_t>>;
TYPED_TEST_SUITE(MsbBitWriter, Accumulators);

TYPED_TEST(MsbBitWriter, KnownBytes) {
  // 1, 01, 10110, 0000 1111 0000 1111 ... from bit 3 of a byte of ones.
  std::vector<uint8_t> buf = {0xFF, 0xFF, 0xFF, 0xFF};
  TypeParam out(buf.data(), 0, 3);
  out.Put(1, 1);
  out.Put(1, 2);
  out.Put(0x16, 5);
  out.Put(0x0F0F, 16);
  out.Put(0, 0);
  out.Finish();
  EXPECT_EQ(kelp::test::ToHex(buf), "F6 C1 E1 FF");
  EXPECT_EQ(out.BytePos(), 3);
  EXPECT_EQ(out.BitPos(), 3);
}

TYPED_TEST(MsbBitWriter, RandomFieldsMatchTheBitByBitWriter) {
  auto rng = kelp::test::SeededRng(61);
  for (int round = 0; round < 4000; ++round) {
    const auto startByte = static_cast<int32_t>(rng() % 3);
    const auto startBit = static_cast<int32_t>(rng() % 8);
    const auto fields = static_cast<int>(rng() % 12);
    std::vector<uint8_t> buf = kelp::test::RandomBytes(rng, 64);
    std::vector<uint8_t> want = buf;
    kelp::test::BitWriter model(want.data(), 8 * startByte + startBit);
    TypeParam out(buf.data(), startByte, startBit);
    for (int f = 0; f < fields; ++f) {
      const auto n = static_cast<int32_t>(rng() % 33);
      const uint32_t value = n == 0 ? 0 : static_cast<uint32_t>(rng()) >> (32 - n);
      model.Field(value, n);
      out.Put(value, n);
    }
    out.Finish();
    ASSERT_EQ(kelp::test::ToHex(buf), kelp::test::ToHex(want))
        << "round " << round << " from " << startByte << ":" << startBit;
    ASSERT_EQ(out.BytePos(), model.BytePos());
    ASSERT_EQ(out.BitPos(), model.BitPos());
  }
}

}  // namespace
