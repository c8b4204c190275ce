// PutCode: the length code table, value fields and length codes against a
// bit-by-bit writer, and whole streams as the compressor writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/test_data.h"
#include "tests/lz77/bit_writer.h"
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
    s += (buf[static_cast<size_t>(b / 8)] >> (7 - b % 8)) & 1 ? '1' : '0';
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

// Random fields at random cursors over random buffers: PutCode changes
// exactly the bits that the bit-by-bit writer changes, and nothing else,
// including the bytes just outside the field.
TEST(PutCode, ValueFieldsMatchTheBitWriter) {
  auto rng = kelp::test::SeededRng(41);
  for (int round = 0; round < 20000; ++round) {
    const auto n = static_cast<int32_t>(rng() % 33);
    const auto bit = static_cast<int32_t>(rng() % 8);
    const auto value = static_cast<uint32_t>(rng());
    std::vector<uint8_t> buf = kelp::test::RandomBytes(rng, 8);
    std::vector<uint8_t> want = buf;
    kelp::test::BitWriter model(want.data(), 8 + bit);
    model.Field(value, n);
    Writer w;
    w.Seek(1, bit);
    w.PutCode(buf.data(), value, n, 0);
    ASSERT_EQ(buf, want) << "n=" << n << " bit=" << bit << " value=" << value;
    ASSERT_EQ(w.Byte(), model.BytePos());
    ASSERT_EQ(w.Bit(), model.BitPos());
  }
}

TEST(PutCode, LengthCodesMatchTheBitWriter) {
  auto rng = kelp::test::SeededRng(42);
  for (uint32_t len = 2; len <= 65536; len += 1 + static_cast<uint32_t>(rng() % 7)) {
    const auto bit = static_cast<int32_t>(rng() % 8);
    std::vector<uint8_t> buf = kelp::test::RandomBytes(rng, 8);
    std::vector<uint8_t> want = buf;
    kelp::test::BitWriter model(want.data(), 8 + bit);
    model.Length(len);
    Writer w;
    w.Seek(1, bit);
    w.PutCode(buf.data(), len, 0, 1);
    ASSERT_EQ(buf, want) << len;
    ASSERT_EQ(w.Byte() * 8 + w.Bit(), model.Bits()) << len;
  }
}

std::vector<Token> Literals(const std::string& s) {
  std::vector<Token> t;
  for (char c : s) t.push_back({false, static_cast<uint8_t>(c), 0, 0});
  return t;
}

// Writes the tokens with PutCode, as the compressor does, into a buffer of
// `size` bytes of `fill`.
std::vector<uint8_t> PutTokens(Writer& w, const std::vector<Token>& tokens, size_t size,
                               uint8_t fill) {
  std::vector<uint8_t> buf(size, fill);
  w.Seek(0, 0);
  int32_t windowSize = 0;
  for (const Token& t : tokens) {
    if (!t.match) {
      w.PutCode(buf.data(), 0, 1, 0);
      w.PutCode(buf.data(), t.byte, 8, 0);
      windowSize += 1;
      continue;
    }
    w.PutCode(buf.data(), 1, 1, 0);
    w.PutCode(buf.data(), static_cast<uint32_t>(t.len), 0, 1);
    w.PutCode(buf.data(), static_cast<uint32_t>(t.off), kelp::test::PositionBits(windowSize), 0);
    windowSize += t.len;
  }
  return buf;
}

// The streams of a few token lists, by hand, over zeros and over a fill: as
// PutCode writes them and as the tests' token writer writes them.
TEST(PutCode, WritesTheDocumentedStreams) {
  struct Case {
    std::vector<Token> tokens;
    uint8_t fill;
    const char* stream;
    int32_t bits;
  };
  std::vector<Token> abc = Literals("abc");
  abc.push_back({true, 0, 3, 0});
  abc.push_back({true, 0, 6, 0});
  std::vector<Token> a20 = Literals("aa");
  for (int32_t len : {2, 4, 8, 4}) a20.push_back({true, 0, len, 0});
  std::vector<Token> a65536 = Literals("a");
  a65536.push_back({true, 0, 65535, 0});
  const Case cases[] = {
      {abc, 0x00, "30 98 8C 78 72 00", 42},
      {abc, 0xAA, "30 98 8C 78 72 2A", 42},
      {a20, 0x00, "30 98 66 9D 8D 00", 44},
      // 41 bits: the last byte's low seven bits are not the stream's.
      {a65536, 0x00, "30 FF FF BF FF 00", 41},
      {a65536, 0xFF, "30 FF FF BF FF 7F", 41},
  };
  kelp::test::TokenWriter tokenWriter;
  for (const Case& c : cases) {
    Writer w;
    EXPECT_EQ(kelp::test::ToHex(PutTokens(w, c.tokens, 6, c.fill)), c.stream);
    EXPECT_EQ(w.Byte() * 8 + w.Bit(), c.bits) << c.stream;
    std::vector<uint8_t> stream, data;
    tokenWriter.Write(c.tokens, stream, data, c.fill);
    EXPECT_EQ(kelp::test::ToHex(stream), c.stream);
    EXPECT_EQ(tokenWriter.BytePos() * 8 + tokenWriter.BitPos(), c.bits) << c.stream;
  }

  std::vector<uint8_t> stream, data;
  tokenWriter.Write(abc, stream, data);
  EXPECT_EQ(std::string(data.begin(), data.end()), "abcabcabcabc");
  tokenWriter.Write(a20, stream, data);
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string(20, 'a'));
  tokenWriter.Write(a65536, stream, data);
  EXPECT_EQ(data, std::vector<uint8_t>(65536, 'a'));
}

}  // namespace
