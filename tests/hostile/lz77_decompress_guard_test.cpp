// Decompress with dst ending exactly at an inaccessible page (dst[srclen] is
// the first byte of the page) and the stream ending exactly at one: corrupt,
// cut-short and worst-case streams must neither write past dst[srclen - 1]
// nor read past the stream's last byte that holds a bit of a token decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/guard_pages.h"
#include "tests/common/test_data.h"
#include "tests/lz77/bit_writer.h"
#include "tests/lz77/literal_reader.h"
#include "tests/lz77/token_writer.h"

namespace {

using kelp::test::GuardedBuffer;

// A decoder that shows the cursor a call leaves.
class CursorDecoder : public CCompressLZ77 {
 public:
  int32_t BytePos() const { return nBytePos; }
  int32_t BitPos() const { return nBitPos; }
};

// Decodes with both buffers against guard pages; the result and the output.
int32_t GuardedDecompress(const std::vector<uint8_t>& stream, int32_t srclen,
                          std::vector<uint8_t>* out = nullptr) {
  GuardedBuffer src(stream.data(), stream.size());
  GuardedBuffer dst(static_cast<size_t>(srclen > 0 ? srclen : 0));
  CCompressLZ77 codec;
  int32_t r = codec.Decompress(dst.data(), srclen, src.data());
  if (out) out->assign(dst.data(), dst.data() + dst.size());
  return r;
}

TEST(Lz77DecompressGuard, CorruptStreamsOfTheLargestReadableSize) {
  // Random bytes, as many as any stream for srclen could be read for: the
  // result, the output (untouched bytes included) and the cursor are the
  // literal reader's, with both buffers ending at a guard page.
  constexpr uint8_t kFill = 0x3C;
  auto rng = kelp::test::SeededRng(21);
  kelp::test::LiteralReader model;
  CursorDecoder codec;
  for (int32_t srclen : {1, 2, 3, 17, 1000, 40000, 65536}) {
    for (int round = 0; round < 40; ++round) {
      auto stream = kelp::test::RandomBytes(rng, static_cast<size_t>(Lz77MaxStreamRead(srclen)));
      if (round % 4 == 1) stream[0] &= 0x7F;  // begin with a literal
      if (round % 4 == 2) std::fill(stream.begin(), stream.end(), 0xFF);
      if (round % 4 == 3) {
        for (auto& b : stream) b &= static_cast<uint8_t>(rng());  // heavy in literals
      }
      std::vector<uint8_t> want(static_cast<size_t>(srclen), kFill);
      const kelp::test::LiteralReadResult m = model.Read(want.data(), srclen, stream.data());

      GuardedBuffer src(stream.data(), stream.size());
      GuardedBuffer dst(static_cast<size_t>(srclen));
      std::fill(dst.data(), dst.data() + srclen, kFill);
      const int32_t r = codec.Decompress(dst.data(), srclen, src.data());
      ASSERT_EQ(r, m.result) << srclen << " round " << round;
      ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.data())) << srclen << " round " << round;
      ASSERT_EQ(codec.BytePos(), m.bytePos) << srclen << " round " << round;
      ASSERT_EQ(codec.BitPos(), m.bitPos) << srclen << " round " << round;
    }
  }
}

TEST(Lz77DecompressGuard, StreamsCutRightAfterTheirLastToken) {
  // At every token boundary n of valid streams, the stream cut after the
  // last byte that its first n output bytes need decodes them without
  // reading on.
  auto rng = kelp::test::SeededRng(22);
  kelp::test::TokenWriter writer;
  kelp::test::LiteralReader model;
  for (int round = 0; round < 30; ++round) {
    int32_t srclen = 1 + static_cast<int32_t>(rng() % 3000);
    auto tokens = kelp::test::RandomTokens(rng, srclen, 0.6, 300);
    std::vector<uint8_t> stream, data;
    writer.Write(tokens, stream, data);
    int32_t n = 0;
    for (const auto& t : tokens) {
      n += t.match ? t.len : 1;
      std::vector<uint8_t> scratch(static_cast<size_t>(n));
      auto need = model.Read(scratch.data(), n, stream.data()).bytesRead;
      std::vector<uint8_t> cut(stream.begin(), stream.begin() + need);
      std::vector<uint8_t> out;
      ASSERT_EQ(GuardedDecompress(cut, n, &out), 1) << "srclen " << n;
      ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << "srclen " << n;
    }
  }
}

TEST(Lz77DecompressGuard, WorstCaseStreams) {
  // One match of 65535 bytes from a six-byte stream; 41 bits, so the sixth
  // byte holds one bit and no seventh may be read.
  std::vector<uint8_t> out;
  EXPECT_EQ(GuardedDecompress(kelp::test::FromHex("30 FF FF BF FF 00"), 65536, &out), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'a'), 65536);

  // 65536 literal tokens: the longest well-formed stream, 73728 bytes.
  kelp::test::TokenWriter writer;
  std::vector<kelp::test::Token> literals(65536, {false, 0x5A, 0, 0});
  std::vector<uint8_t> stream, data;
  writer.Write(literals, stream, data);
  ASSERT_EQ(stream.size(), 73728u);
  EXPECT_EQ(GuardedDecompress(stream, 65536, &out), 1);
  EXPECT_EQ(out, data);

  // Matches of two bytes at the widest position field, overlapping and not.
  auto rng = kelp::test::SeededRng(23);
  std::vector<kelp::test::Token> tokens;
  int32_t w = 0;
  while (w < 65536) {
    if (w < 2 || 65536 - w < 2) {
      tokens.push_back({false, static_cast<uint8_t>(rng()), 0, 0});
      ++w;
    } else {
      tokens.push_back({true, 0, 2, static_cast<int32_t>(rng() % static_cast<uint64_t>(w))});
      w += 2;
    }
  }
  writer.Write(tokens, stream, data);
  EXPECT_EQ(GuardedDecompress(stream, 65536, &out), 1);
  EXPECT_EQ(out, data);
}

TEST(Lz77DecompressGuard, BreachesAtTheVeryEnd) {
  // A match that would end one byte past srclen, with dst ending at the
  // guard: refused with 0 and nothing written for it.
  kelp::test::TokenWriter writer;
  std::vector<uint8_t> stream, data;
  writer.Write({{false, 'x', 0, 0}, {true, 0, 9, 0}}, stream, data);
  std::vector<uint8_t> out;
  EXPECT_EQ(GuardedDecompress(stream, 9, &out), 0);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(std::count(out.begin() + 1, out.end(), 0), 8);
  EXPECT_EQ(GuardedDecompress(stream, 10, &out), 1);
}

// The tokens of `count` (3 or more) output bytes in few bits: a literal, a
// match from position 0, then up to 7 literals, as many as make the token
// after them start at bit `startBit` of a byte (or, where no number does,
// 7). Returns the bits written.
int64_t ShortPrefix(uint8_t* stream, int32_t count, int32_t startBit, const uint8_t* bytes) {
  int32_t tail = 0;
  for (int32_t t = 0; t <= 7 && count - 1 - t >= 2; ++t) {
    tail = t;
    const auto lead = static_cast<uint32_t>(count - 1 - t);
    if ((9 + kelp::test::MatchBits(lead, 1) + 9 * t) % 8 == startBit) break;
  }
  kelp::test::BitWriter out(stream);
  out.Literal(bytes[0]);
  out.Match(static_cast<uint32_t>(count - 1 - tail), 0, 1);
  for (int32_t t = 0; t < tail; ++t) out.Literal(bytes[1 + t]);
  return out.Bits();
}

// The last token of short outputs, where the decoder leaves its wide loop
// and where a match may run past the end: after every count of literals up
// to 130, and every room after them up to 40, a final match of every length
// up to 20 past the room, its source at the start, just behind or past the
// end; and each once more after a short prefix of as many bytes that makes
// it start at another bit. The stream is cut right after the last bit the
// literal reader needs and ends at a guard page; dst ends at one too.
// Result, output and cursor are the reader's.
TEST(Lz77DecompressGuard, FinalMatchOfEveryLengthAtEveryRoom) {
  constexpr int32_t kBefore = 130, kRoom = 40, kPast = 20;
  constexpr uint8_t kFill = 0xC5;
  auto rng = kelp::test::SeededRng(24);
  const std::vector<uint8_t> bytes = kelp::test::RandomBytes(rng, kBefore);
  const size_t most = static_cast<size_t>(Lz77MaxStreamRead(kBefore + kRoom));
  GuardedBuffer src(most), dst(static_cast<size_t>(kBefore + kRoom) + 8);
  CursorDecoder codec;
  kelp::test::LiteralReader model;
  std::vector<uint8_t> literals(most, 0), stream(most), want(static_cast<size_t>(kBefore + kRoom));
  kelp::test::BitWriter literalWriter(literals.data());

  for (int32_t count = 0; count <= kBefore; ++count) {
    if (count > 0) literalWriter.Literal(bytes[static_cast<size_t>(count - 1)]);
    for (int32_t room = 0; room <= kRoom; ++room) {
      const int32_t srclen = count + room;
      if (srclen == 0) continue;
      const int32_t longest = room == 0 ? 2 : room + kPast;
      for (int32_t len = 2; len <= longest; ++len) {
        const auto turn = static_cast<size_t>(len + room);
        for (bool literalsOnly : {true, false}) {
          int64_t bits;
          if (literalsOnly) {
            std::copy(literals.begin(), literals.end(), stream.begin());
            bits = literalWriter.Bits();
          } else if (count >= 3) {
            std::fill(stream.begin(), stream.end(), 0);
            bits = ShortPrefix(stream.data(), count, static_cast<int32_t>(turn % 8), bytes.data());
          } else {
            continue;
          }
          // The source at the start, just behind, or at the field's largest
          // value, which lies past the bytes produced unless count is a
          // power of two.
          const int32_t widest = (1 << kelp::test::PositionBits(count)) - 1;
          const int32_t source[3] = {0, count > 0 ? count - 1 : 0, widest};
          const int32_t off = source[(turn + (literalsOnly ? 0 : 1)) % 3];
          kelp::test::BitWriter(stream.data(), bits)
              .Match(static_cast<uint32_t>(len), static_cast<uint32_t>(off), count);
          std::fill(want.begin(), want.end(), kFill);
          const kelp::test::LiteralReadResult m = model.Read(want.data(), srclen, stream.data());

          const uint8_t* s = src.PlaceAtEnd(stream.data(), static_cast<size_t>(m.bytesRead));
          std::fill(dst.data(), dst.data() + dst.size(), kFill);
          uint8_t* d = dst.data() + dst.size() - srclen;
          const int32_t r = codec.Decompress(d, srclen, s);
          // Streamed only when an assertion fails.
          auto what = [&] {
            return std::to_string(count) + " bytes in " + std::to_string(bits) + " bits, room " +
                   std::to_string(room) + ", match of " + std::to_string(len) + " from " +
                   std::to_string(off);
          };
          ASSERT_EQ(r, m.result) << what();
          ASSERT_TRUE(std::equal(want.begin(), want.begin() + srclen, d)) << what();
          ASSERT_EQ(std::count(dst.data(), d, kFill), d - dst.data()) << what();
          ASSERT_EQ(codec.BytePos(), m.bytePos) << what();
          ASSERT_EQ(codec.BitPos(), m.bitPos) << what();
        }
      }
    }
  }
}

}  // namespace
