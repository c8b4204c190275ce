// Decompress: the documented streams, each kind of corrupt match, and the
// fast decoder against the literal reader on many random streams, with the
// stream ending just before an unreadable page and a guarded tail on dst.
// Each case runs Decompress as built and each of its middle loops forced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/test_data.h"
#include "tests/common/guard_pages.h"
#include "tests/common/lz77_decode_ways.h"
#include "tests/common/lz77_streams.h"
#include "tests/lz77/literal_reader.h"
#include "tests/lz77/token_writer.h"
#include "lz77/decode_loops.h"

namespace {

using kelp::test::FromHex;
using kelp::test::Token;

// A decoder that shows the window and cursor a call leaves behind.
class Decoder : public CCompressLZ77 {
 public:
  int32_t BytePos() const { return nBytePos; }
  int32_t BitPos() const { return nBitPos; }
  int32_t WndSize() const { return nWndSize; }
  const uint8_t* WndBase() const { return pWndBase; }
};

constexpr size_t kTail = 16;
constexpr uint8_t kFill = 0xC5;

using Path = kelp::test::Lz77DecodeWay;
constexpr const auto& kPaths = kelp::test::kLz77DecodeWays;

struct Outcome {
  int32_t result;
  std::vector<uint8_t> dst;  // srclen bytes of output, then the tail
  int32_t produced;          // where the call left the window and the cursor
  int32_t bytePos;
  int32_t bitPos;
};

// Runs the path with the stream's last byte right before a guard page and
// dst prefilled with kFill plus a tail, and checks the tail is untouched.
Outcome DecodeGuarded(const Path& path, const std::vector<uint8_t>& stream, int32_t srclen) {
  kelp::test::GuardedBuffer src(stream.data(), stream.size());
  Outcome o;
  o.dst.assign(static_cast<size_t>(srclen > 0 ? srclen : 0) + kTail, kFill);
  if (path.loop && srclen >= 1 && srclen <= _MAX_WINDOW_SIZE) {
    const kelp::lz77::DecodeEnd end = kelp::lz77::DecodeTokens(o.dst.data(), srclen, src.data(), *path.loop);
    o.result = end.result;
    o.produced = end.produced;
    o.bytePos = static_cast<int32_t>(end.bitPos >> 3);
    o.bitPos = static_cast<int32_t>(end.bitPos & 7);
  } else {
    Decoder d;
    o.result = d.Decompress(o.dst.data(), srclen, src.data());
    o.produced = d.WndSize();
    o.bytePos = d.BytePos();
    o.bitPos = d.BitPos();
    EXPECT_EQ(d.WndBase(), o.dst.data());
  }
  for (size_t k = o.dst.size() - kTail; k < o.dst.size(); ++k) {
    EXPECT_EQ(o.dst[k], kFill) << path.name << ": byte " << k << " past srclen " << srclen << " was written";
  }
  o.dst.resize(o.dst.size() - kTail);
  return o;
}

TEST(Decompress, DocumentedStreams) {
  for (const Path& path : kPaths) {
    for (const kelp::test::ReadableStream& c : kelp::test::ReadableStreams()) {
      std::vector<uint8_t> stream = FromHex(c.stream);
      // Only the bytes that hold the tokens' bits are readable.
      stream.resize(static_cast<size_t>(c.endByte + (c.endBit != 0)));
      Outcome o = DecodeGuarded(path, stream, c.srclen);
      EXPECT_EQ(o.result, 1) << path.name << ": " << c.stream;
      EXPECT_EQ(std::string(o.dst.begin(), o.dst.end()), c.data) << path.name << ": " << c.stream;
      EXPECT_EQ(o.bytePos, c.endByte) << path.name << ": " << c.stream;
      EXPECT_EQ(o.bitPos, c.endBit) << path.name << ": " << c.stream;
      EXPECT_EQ(o.produced, c.srclen) << path.name;
    }
  }
}

// Lengths outside 1..65536 touch neither buffer; a null stream shows that
// nothing is read from it.
TEST(Decompress, LengthLimits) {
  Decoder d;
  for (int32_t srclen : {0, -5, INT32_MIN}) {
    uint8_t dst[4] = {1, 2, 3, 4};
    EXPECT_EQ(d.Decompress(dst, srclen, nullptr), 1) << srclen;
    EXPECT_EQ(kelp::test::ToHex(dst, 4), "01 02 03 04");
  }
  for (int32_t srclen : {65537, INT32_MAX}) {
    uint8_t dst[4] = {1, 2, 3, 4};
    EXPECT_EQ(d.Decompress(dst, srclen, nullptr), 0) << srclen;
    EXPECT_EQ(kelp::test::ToHex(dst, 4), "01 02 03 04");
    EXPECT_EQ(d.WndBase(), dst);
    EXPECT_EQ(d.WndSize(), 0);
  }
}

// Each limit of a match token, broken once: the call returns 0, the bytes
// before the token are the data, and no byte from the token on changes.
TEST(Decompress, CorruptMatchesEndTheCallWithZero) {
  for (const Path& path : kPaths) {
    for (const kelp::test::CorruptStream& c : kelp::test::CorruptStreams()) {
      Outcome o = DecodeGuarded(path, FromHex(c.stream), c.srclen);
      EXPECT_EQ(o.result, 0) << path.name << ": " << c.what;
      const auto produced = static_cast<int32_t>(c.before.size());
      EXPECT_EQ(o.produced, produced) << path.name << ": " << c.what;
      EXPECT_EQ(std::string(o.dst.begin(), o.dst.begin() + produced), c.before) << path.name << ": " << c.what;
      for (size_t k = c.before.size(); k < o.dst.size(); ++k) {
        ASSERT_EQ(o.dst[k], kFill) << path.name << ": " << c.what << ": byte " << k;
      }
    }
  }
}

// Any stream read with srclen through the literal reader and the fast one,
// compared field by field.
void ExpectSameAsModel(const std::vector<uint8_t>& stream, int32_t srclen, const char* what,
                       int round) {
  kelp::test::LiteralReader model;
  std::vector<uint8_t> want(static_cast<size_t>(srclen) + kTail, kFill);
  const kelp::test::LiteralReadResult m = model.Read(want.data(), srclen, stream.data());
  want.resize(static_cast<size_t>(srclen));
  ASSERT_LE(m.bytesRead, static_cast<int32_t>(stream.size()));
  ASSERT_LE(m.bytesRead, Lz77MaxStreamRead(srclen));

  // The fast decoder may read exactly the bytes the model read, no more.
  std::vector<uint8_t> readable(stream.begin(), stream.begin() + m.bytesRead);
  for (const Path& path : kPaths) {
    Outcome o = DecodeGuarded(path, readable, srclen);
    ASSERT_EQ(o.result, m.result) << path.name << ": " << what << " round " << round;
    ASSERT_EQ(o.dst, want) << path.name << ": " << what << " round " << round;
    ASSERT_EQ(o.produced, m.produced) << path.name << ": " << what << " round " << round;
    ASSERT_EQ(o.bytePos, m.bytePos) << path.name << ": " << what << " round " << round;
    ASSERT_EQ(o.bitPos, m.bitPos) << path.name << ": " << what << " round " << round;
  }
}

TEST(Decompress, StreamsOfTheTokenWriterReadBack) {
  auto rng = kelp::test::SeededRng(51);
  kelp::test::TokenWriter w;
  std::vector<uint8_t> stream, data;
  for (int round = 0; round < 600; ++round) {
    const auto srclen = static_cast<int32_t>(1 + rng() % (round < 500 ? 300 : 65536));
    const double share = static_cast<double>(rng() % 101) / 100.0;
    const int32_t maxLen = round % 3 == 0 ? 65536 : 40;
    const std::vector<Token> tokens = kelp::test::RandomTokens(rng, srclen, share, maxLen, 4);
    w.Write(tokens, stream, data, static_cast<uint8_t>(rng()));
    ASSERT_EQ(data.size(), static_cast<size_t>(srclen));
    ASSERT_LE(static_cast<int32_t>(stream.size()), Lz77MaxStreamRead(srclen));

    for (const Path& path : kPaths) {
      Outcome o = DecodeGuarded(path, stream, srclen);
      ASSERT_EQ(o.result, 1) << path.name << ": round " << round;
      ASSERT_EQ(o.dst, data) << path.name << ": round " << round;
      ASSERT_EQ(o.bytePos, w.BytePos()) << path.name << ": round " << round;
      ASSERT_EQ(o.bitPos, w.BitPos()) << path.name << ": round " << round;
    }
    ExpectSameAsModel(stream, srclen, "well-formed", round);
  }
}

// Random bytes, and well-formed streams with a few bits flipped: whatever
// comes out (success or 0, and where), it is what the literal reader gives.
TEST(Decompress, AgreesWithLiteralReaderOnCorruptStreams) {
  auto rng = kelp::test::SeededRng(52);
  kelp::test::TokenWriter w;
  std::vector<uint8_t> stream, data;
  int zeros = 0, ones = 0;
  for (int round = 0; round < 4000; ++round) {
    const auto srclen = static_cast<int32_t>(1 + rng() % (round % 10 == 0 ? 65536 : 200));
    if (round % 2 == 0) {
      // Random bytes, often starting with a literal, some heavy in one-bits.
      stream = kelp::test::RandomBytes(rng, static_cast<size_t>(Lz77MaxStreamRead(srclen)));
      if (round % 4 == 0) stream[0] &= 0x7F;
      if (round % 8 == 2) {
        for (auto& b : stream) b = static_cast<uint8_t>(b | rng());
      }
    } else {
      w.Write(kelp::test::RandomTokens(rng, srclen, 0.6, 64, 3), stream, data);
      for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips) {
        stream[rng() % stream.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      }
      stream.resize(static_cast<size_t>(Lz77MaxStreamRead(srclen)), 0);
    }
    ExpectSameAsModel(stream, srclen, round % 2 == 0 ? "random bytes" : "flipped bits", round);
    kelp::test::LiteralReader model;
    std::vector<uint8_t> out(static_cast<size_t>(srclen));
    (model.Read(out.data(), srclen, stream.data()).result == 0 ? zeros : ones)++;
  }
  // Both outcomes were exercised.
  EXPECT_GT(zeros, 100);
  EXPECT_GT(ones, 100);
}

// One match at each bit offset, after 300 literals and k more (positions
// of 9 bits) or after a run that brings them to 40000 (16 bits), with
// lengths on each side of what the middle loops take the short way (16 and
// 17 bytes; prefixes of 7, 8 and 9 one-bits) and `room` bytes left for it:
// one short, exactly enough, or more, filled with literals after it. The
// middle loops must hand every match that may not fit, or whose prefix
// runs past its first load, to the general decoder.
TEST(Decompress, MatchesAtTheLimitsOfTheMiddleLoops) {
  auto rng = kelp::test::SeededRng(53);
  kelp::test::TokenWriter w;
  std::vector<uint8_t> stream, data;
  auto literal = [&] { return Token{false, static_cast<uint8_t>(rng()), 0, 0}; };
  int round = 0;
  for (bool wide : {false, true}) {
    for (int32_t k = 0; k < 8; ++k) {
      for (int32_t len : {2, 16, 17, 255, 256, 257, 511, 512, 513, 1023, 1024, 1025, 9000}) {
        for (int32_t room : {len - 1, len, len + 1, len + 255, len + 256}) {
          std::vector<Token> tokens;
          for (int32_t j = 0; j < 300; ++j) tokens.push_back(literal());
          if (wide) tokens.push_back({true, 0, 40000 - 300, 0});
          for (int32_t j = 0; j < k; ++j) tokens.push_back(literal());
          const int32_t before = (wide ? 40000 : 300) + k;
          const int32_t srclen = before + room;
          if (srclen > _MAX_WINDOW_SIZE) continue;
          const auto back = 1 + static_cast<int32_t>(rng() % static_cast<uint64_t>(before));
          tokens.push_back({true, 0, len, before - back});
          for (int32_t j = len; j < room; ++j) tokens.push_back(literal());
          w.Write(tokens, stream, data);
          ExpectSameAsModel(stream, srclen, room < len ? "match past the end" : "match", round++);
        }
      }
    }
  }
}

// A run of 0xFF bytes after a literal is a prefix of 16 ones at most: the
// reader stops there instead of counting on through the run. "a" is bits
// 0..8, the flag bit 9, the sixteen ones bits 10..25: bytes 0..3 only.
TEST(Decompress, RunOfOnesIsReadOnlyToSixteen) {
  std::vector<uint8_t> stream = FromHex("30");
  stream.resize(4096, 0xFF);
  kelp::test::LiteralReader model;
  uint8_t out[8];
  EXPECT_EQ(model.Read(out, 8, stream.data()).bytesRead, 4);
  stream.resize(4);
  for (const Path& path : kPaths) {
    Outcome o = DecodeGuarded(path, stream, 65536);
    EXPECT_EQ(o.result, 0) << path.name;
    EXPECT_EQ(o.bytePos * 8 + o.bitPos, 26) << path.name;
    EXPECT_EQ(o.dst[0], 'a') << path.name;
  }
}

}  // namespace
