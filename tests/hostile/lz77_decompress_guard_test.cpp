// Decompress with dst ending exactly at an inaccessible page (dst[srclen] is
// the first byte of the page) and the stream ending exactly at one: corrupt,
// cut-short and worst-case streams must neither write past dst[srclen - 1]
// nor read past the stream's last byte that holds a bit of a token decoded.
// Each stream runs through Decompress as built and through each of its
// middle loops forced.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <kelp/lz77.h>
#include "lz77/decode_loops.h"
#include "tests/common/guard_pages.h"
#include "tests/common/lz77_decode_ways.h"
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

using Way = kelp::test::Lz77DecodeWay;
constexpr const auto& kWays = kelp::test::kLz77DecodeWays;

// Where a decode stopped: its result and the cursor it left.
struct Stop {
  int32_t result;
  int32_t bytePos;
  int32_t bitPos;
};

// Decodes srclen (1 .. 65536) bytes to dst from src the given way.
Stop DecodeWay(const Way& way, uint8_t* dst, int32_t srclen, const uint8_t* src) {
  if (way.loop) {
    const kelp::lz77::DecodeEnd end = kelp::lz77::DecodeTokens(dst, srclen, src, *way.loop);
    return {end.result, static_cast<int32_t>(end.bitPos >> 3), static_cast<int32_t>(end.bitPos & 7)};
  }
  // One object for every call: it allocates the compressor's tables, which
  // the sanitizer builds map and unmap anew each time.
  static CursorDecoder codec;
  const int32_t r = codec.Decompress(dst, srclen, src);
  return {r, codec.BytePos(), codec.BitPos()};
}

// Decodes the stream every way with both buffers against guard pages (dst
// zeroed first) and expects the result and the srclen bytes of output.
void ExpectEveryWay(const std::vector<uint8_t>& stream, int32_t srclen, int32_t result,
                    const std::vector<uint8_t>& want) {
  GuardedBuffer src(stream.data(), stream.size());
  GuardedBuffer dst(static_cast<size_t>(srclen));
  for (const Way& way : kWays) {
    std::fill(dst.data(), dst.data() + srclen, 0);
    EXPECT_EQ(DecodeWay(way, dst.data(), srclen, src.data()).result, result) << way.name << ", srclen " << srclen;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), dst.data(), dst.data() + srclen))
        << way.name << ", srclen " << srclen;
  }
}

TEST(Lz77DecompressGuard, CorruptStreamsOfTheLargestReadableSize) {
  // Random bytes, as many as any stream for srclen could be read for: the
  // result, the output (untouched bytes included) and the cursor are the
  // literal reader's, with both buffers ending at a guard page.
  constexpr uint8_t kFill = 0x3C;
  auto rng = kelp::test::SeededRng(21);
  kelp::test::LiteralReader model;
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
      for (const Way& way : kWays) {
        std::fill(dst.data(), dst.data() + srclen, kFill);
        const Stop stop = DecodeWay(way, dst.data(), srclen, src.data());
        const std::string what = std::string(way.name) + ", " + std::to_string(srclen) + " round " +
                                 std::to_string(round);
        ASSERT_EQ(stop.result, m.result) << what;
        ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.data())) << what;
        ASSERT_EQ(stop.bytePos, m.bytePos) << what;
        ASSERT_EQ(stop.bitPos, m.bitPos) << what;
      }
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
      ExpectEveryWay(cut, n, 1, std::vector<uint8_t>(data.begin(), data.begin() + n));
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(Lz77DecompressGuard, WorstCaseStreams) {
  // One match of 65535 bytes from a six-byte stream; 41 bits, so the sixth
  // byte holds one bit and no seventh may be read.
  ExpectEveryWay(kelp::test::FromHex("30 FF FF BF FF 00"), 65536, 1, std::vector<uint8_t>(65536, 'a'));

  // 65536 literal tokens: the longest well-formed stream, 73728 bytes.
  kelp::test::TokenWriter writer;
  std::vector<kelp::test::Token> literals(65536, {false, 0x5A, 0, 0});
  std::vector<uint8_t> stream, data;
  writer.Write(literals, stream, data);
  ASSERT_EQ(stream.size(), 73728u);
  ExpectEveryWay(stream, 65536, 1, data);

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
  ExpectEveryWay(stream, 65536, 1, data);
}

TEST(Lz77DecompressGuard, BreachesAtTheVeryEnd) {
  // A match that would end one byte past srclen, with dst ending at the
  // guard: refused with 0 and nothing written for it.
  kelp::test::TokenWriter writer;
  std::vector<uint8_t> stream, data;
  writer.Write({{false, 'x', 0, 0}, {true, 0, 9, 0}}, stream, data);
  std::vector<uint8_t> x(9, 0);
  x[0] = 'x';
  ExpectEveryWay(stream, 9, 0, x);
  ExpectEveryWay(stream, 10, 1, std::vector<uint8_t>(10, 'x'));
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

// Final matches after `count` bytes, count in [firstCount, lastCount], at
// each room (bytes left for the match) in `rooms`: of every length from 2
// to `past` beyond the room, or, where `everyLength` is false, of the
// shortest and longest length of each prefix and those from one below the
// room to `past` beyond it.
struct FinalMatches {
  int32_t firstCount, lastCount;
  std::vector<int32_t> rooms;
  int32_t past;
  bool everyLength;
};

// Every room in [first, last].
std::vector<int32_t> Rooms(int32_t first, int32_t last) {
  std::vector<int32_t> rooms;
  for (int32_t room = first; room <= last; ++room) rooms.push_back(room);
  return rooms;
}

// The lengths of FinalMatches tried at `room`, increasing.
std::vector<int32_t> FinalLengths(const FinalMatches& range, int32_t room) {
  const int32_t longest = room == 0 ? 2 : room + range.past;
  std::vector<int32_t> lengths;
  for (int32_t len = 2; len <= longest; ++len) {
    const bool bound = std::has_single_bit(static_cast<uint32_t>(len - 1)) || std::has_single_bit(static_cast<uint32_t>(len));
    if (range.everyLength || bound || len >= room - 1) lengths.push_back(len);
  }
  return lengths;
}

// Each final match after as many literals, its source at the start, just
// behind or past the end; and each once more after a short prefix of as
// many bytes that makes it start at another bit. The stream is cut right
// after the last bit the literal reader needs and ends at a guard page; dst
// ends at one too. Every way of decoding gives the reader's result, output
// and cursor.
void ExpectFinalMatches(const FinalMatches& range) {
  constexpr uint8_t kFill = 0xC5;
  const int32_t most = range.lastCount + *std::max_element(range.rooms.begin(), range.rooms.end());
  auto rng = kelp::test::SeededRng(24);
  const std::vector<uint8_t> bytes = kelp::test::RandomBytes(rng, static_cast<size_t>(range.lastCount));
  const size_t mostRead = static_cast<size_t>(Lz77MaxStreamRead(most));
  GuardedBuffer src(mostRead), dst(static_cast<size_t>(most) + 8);
  kelp::test::LiteralReader model;
  std::vector<uint8_t> literals(mostRead, 0), stream(mostRead), want(static_cast<size_t>(most));
  kelp::test::BitWriter literalWriter(literals.data());

  for (int32_t count = 0; count <= range.lastCount; ++count) {
    if (count > 0) literalWriter.Literal(bytes[static_cast<size_t>(count - 1)]);
    if (count < range.firstCount) continue;
    for (int32_t room : range.rooms) {
      const int32_t srclen = count + room;
      if (srclen == 0) continue;
      for (int32_t len : FinalLengths(range, room)) {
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
          uint8_t* d = dst.data() + dst.size() - srclen;
          for (const Way& way : kWays) {
            std::fill(dst.data(), dst.data() + dst.size(), kFill);
            const Stop stop = DecodeWay(way, d, srclen, s);
            // Streamed only when an assertion fails.
            auto what = [&] {
              return std::string(way.name) + ": " + std::to_string(count) + " bytes in " + std::to_string(bits) +
                     " bits, room " + std::to_string(room) + ", match of " + std::to_string(len) + " from " +
                     std::to_string(off);
            };
            ASSERT_EQ(stop.result, m.result) << what();
            ASSERT_TRUE(std::equal(want.begin(), want.begin() + srclen, d)) << what();
            ASSERT_EQ(std::count(dst.data(), d, kFill), d - dst.data()) << what();
            ASSERT_EQ(stop.bytePos, m.bytePos) << what();
            ASSERT_EQ(stop.bitPos, m.bitPos) << what();
          }
        }
      }
    }
  }
}

// The last token of short outputs, where the decoder leaves its word loop
// and where a match may run past the end: after every count of literals up
// to 130, and every room after them up to 40, a final match of every length
// up to 20 past the room.
TEST(Lz77DecompressGuard, FinalMatchOfEveryLengthAtEveryRoom) {
  ExpectFinalMatches({0, 130, Rooms(0, 40), 20, true});
}

// The last token the middle loops take, which they take without checking
// its length against the room: after 65 to 72 bytes (the middle loops'
// first token, at every bit), at every fifth room from 100 to 530 and every
// room near 128, 256 (where they stop) and 512 (past the longest length
// they take), final matches of each prefix's shortest and longest length
// and of the lengths around the room.
TEST(Lz77DecompressGuard, FinalMatchLeavingTheMiddleLoops) {
  std::vector<int32_t> rooms;
  for (int32_t room = 100; room <= 530; ++room) {
    const bool nearEdge = std::abs(room - 128) <= 4 || std::abs(room - 256) <= 4 || std::abs(room - 512) <= 4;
    if (room % 5 == 0 || nearEdge) rooms.push_back(room);
  }
  ExpectFinalMatches({65, 72, rooms, 4, false});
}

}  // namespace
