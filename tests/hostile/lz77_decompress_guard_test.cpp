// Decompress with dst ending exactly at an inaccessible page (dst[srclen] is
// the first byte of the page) and the stream ending exactly at one: corrupt,
// cut-short and worst-case streams must neither write past dst[srclen - 1]
// nor read past the stream's last byte that holds a bit of a token decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/guard_pages.h"
#include "tests/common/test_data.h"
#include "tests/lz77/literal_reader.h"
#include "tests/lz77/token_writer.h"

namespace {

using kelp::test::GuardedBuffer;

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
  // Random bytes, as many as any stream for srclen could be read for.
  auto rng = kelp::test::SeededRng(21);
  for (int32_t srclen : {1, 2, 3, 17, 1000, 40000, 65536}) {
    for (int round = 0; round < 40; ++round) {
      auto stream = kelp::test::RandomBytes(rng, static_cast<size_t>(Lz77MaxStreamRead(srclen)));
      if (round % 4 == 1) stream[0] &= 0x7F;  // begin with a literal
      if (round % 4 == 2) std::fill(stream.begin(), stream.end(), 0xFF);
      int32_t r = GuardedDecompress(stream, srclen);
      EXPECT_TRUE(r == 0 || r == 1) << srclen;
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

}  // namespace
