// PutCode: the length code table, value fields against the swap-and-copy
// recipe, and whole streams as the compressor writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/test_data.h"
#include "tests/lz77/token_writer.h"

namespace {

using kelp::test::Token;

// A writer with a settable cursor.
class Writer : public CCompressLZ77 {
 public:
  void Seek(int32_t byte, int32_t bit) {
    nBytePos = byte;
    nBitPos = bit;
  }
  int32_t Byte() const { return nBytePos; }
  int32_t Bit() const { return nBitPos; }
};

std::string Bits(const std::vector<uint8_t>& buf, int32_t from, int32_t count) {
  std::string s;
  for (int32_t b = from; b < from + count; ++b) {
    s += CCompressLZ77::TestBit(buf[static_cast<size_t>(b / 8)], b % 8) ? '1' : '0';
  }
  return s;
}

TEST(PutCode, LengthCodeTable) {
  struct Case {
    uint32_t len;
    std::string code;
  };
  const Case cases[] = {
      {2, "0"},
      {3, "100"},
      {4, "101"},
      {5, "11000"},
      {6, "11001"},
      {8, "11011"},
      {9, "1110000"},
      {16, "1110111"},
      {17, "111100000"},
      {257, "11111111" "0" "00000000"},
      {65535, std::string(15, '1') + "0" + std::string(14, '1') + "0"},
      {65536, std::string(15, '1') + "0" + std::string(15, '1')},
  };
  for (const Case& c : cases) {
    // At every start bit, over zeros and over ones: the code is the same and
    // the bits around it keep their values.
    for (int32_t start = 0; start < 8; ++start) {
      for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
        std::vector<uint8_t> buf(8, fill);
        Writer w;
        w.Seek(1, start);
        w.PutCode(buf.data(), c.len, 0, 1);
        const auto width = static_cast<int32_t>(c.code.size());
        EXPECT_EQ(Bits(buf, 8 + start, width), c.code) << c.len << " at " << start;
        EXPECT_EQ(w.Byte() * 8 + w.Bit(), 8 + start + width);
        const std::string around = Bits(buf, 0, 8 + start) + Bits(buf, 8 + start + width,
                                                                   64 - 8 - start - width);
        EXPECT_EQ(around, std::string(around.size(), fill ? '1' : '0')) << c.len;
      }
    }
  }
}

TEST(PutCode, ValueFieldKeepsLowBitsOnly) {
  std::vector<uint8_t> buf(4, 0x00);
  Writer w;
  w.Seek(0, 0);
  w.PutCode(buf.data(), 300, 8, 0);
  EXPECT_EQ(buf[0], 0x2C);
  w.PutCode(buf.data(), 0xFFFFFFFF, 0, 0);
  EXPECT_EQ(w.Byte(), 1);
  EXPECT_EQ(w.Bit(), 0);
  EXPECT_EQ(kelp::test::ToHex(buf), "2C 00 00 00");
}

// The recipe the stream is defined by: swap the value's bytes and CopyBits
// the field from the word, then move the cursor.
void RecipeValueField(uint8_t* dst, int32_t& byte, int32_t& bit, uint32_t value, int32_t n) {
  CCompressLZ77::SwapByteOrder(value);
  CCompressLZ77::CopyBits(dst + byte, bit, reinterpret_cast<const uint8_t*>(&value) + (32 - n) / 8,
                          (32 - n) % 8, n);
  CCompressLZ77::MoveBitPos(byte, bit, n);
}

// Random fields at random cursors over random buffers: PutCode changes
// exactly the bits the recipe changes, and nothing else, including the
// bytes just outside the field.
TEST(PutCode, ValueFieldsMatchTheRecipe) {
  auto rng = kelp::test::SeededRng(41);
  for (int round = 0; round < 20000; ++round) {
    const auto n = static_cast<int32_t>(rng() % 33);
    const auto bit = static_cast<int32_t>(rng() % 8);
    const auto value = static_cast<uint32_t>(rng());
    std::vector<uint8_t> buf = kelp::test::RandomBytes(rng, 8);
    std::vector<uint8_t> want = buf;
    int32_t wantByte = 1, wantBit = bit;
    RecipeValueField(want.data(), wantByte, wantBit, value, n);
    Writer w;
    w.Seek(1, bit);
    w.PutCode(buf.data(), value, n, 0);
    ASSERT_EQ(buf, want) << "n=" << n << " bit=" << bit << " value=" << value;
    ASSERT_EQ(w.Byte(), wantByte);
    ASSERT_EQ(w.Bit(), wantBit);
  }
}

TEST(PutCode, LengthCodesMatchTheRecipe) {
  auto rng = kelp::test::SeededRng(42);
  for (uint32_t len = 2; len <= 65536; len += 1 + static_cast<uint32_t>(rng() % 7)) {
    const auto bit = static_cast<int32_t>(rng() % 8);
    std::vector<uint8_t> buf = kelp::test::RandomBytes(rng, 8);
    std::vector<uint8_t> want = buf;
    const uint32_t q = len - 1;
    const int32_t n = CCompressLZ77::FloorLog2(static_cast<int32_t>(q));
    int32_t byte = 1, b = bit;
    if (n > 0) RecipeValueField(want.data(), byte, b, 0xFFFF, n);
    RecipeValueField(want.data(), byte, b, 0, 1);
    if (n > 0) RecipeValueField(want.data(), byte, b, q - (1u << n), n);
    Writer w;
    w.Seek(1, bit);
    w.PutCode(buf.data(), len, 0, 1);
    ASSERT_EQ(buf, want) << len;
    ASSERT_EQ(w.Byte() * 8 + w.Bit(), byte * 8 + b);
  }
}

std::vector<Token> Literals(const std::string& s) {
  std::vector<Token> t;
  for (char c : s) t.push_back({false, static_cast<uint8_t>(c), 0, 0});
  return t;
}

TEST(PutCode, WritesTheDocumentedStreams) {
  kelp::test::TokenWriter w;
  std::vector<uint8_t> stream, data;

  std::vector<Token> abc = Literals("abc");
  abc.push_back({true, 0, 3, 0});
  abc.push_back({true, 0, 6, 0});
  w.Write(abc, stream, data);
  EXPECT_EQ(kelp::test::ToHex(stream), "30 98 8C 78 72 00");
  EXPECT_EQ(std::string(data.begin(), data.end()), "abcabcabcabc");
  EXPECT_EQ(w.BytePos(), 5);
  EXPECT_EQ(w.BitPos(), 2);
  w.Write(abc, stream, data, 0xAA);
  EXPECT_EQ(kelp::test::ToHex(stream), "30 98 8C 78 72 2A");

  std::vector<Token> a20 = Literals("aa");
  for (int32_t len : {2, 4, 8, 4}) a20.push_back({true, 0, len, 0});
  w.Write(a20, stream, data);
  EXPECT_EQ(kelp::test::ToHex(stream), "30 98 66 9D 8D 00");
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string(20, 'a'));

  std::vector<Token> a65536 = Literals("a");
  a65536.push_back({true, 0, 65535, 0});
  w.Write(a65536, stream, data);
  EXPECT_EQ(kelp::test::ToHex(stream), "30 FF FF BF FF 00");
  EXPECT_EQ(data, std::vector<uint8_t>(65536, 'a'));
  // 41 bits: the last byte's low seven bits are not the stream's.
  w.Write(a65536, stream, data, 0xFF);
  EXPECT_EQ(kelp::test::ToHex(stream), "30 FF FF BF FF 7F");
}

}  // namespace
