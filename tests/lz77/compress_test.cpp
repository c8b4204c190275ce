// The compressor's streams and results: the documented table over output
// buffers of zeros and of 0xFF bytes, the longest matches, the furthest
// write, and round trips through Decompress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kelp/lz77.h>
#include "tests/common/lz77_streams.h"
#include "tests/common/test_data.h"
#include "tests/lz77/sample_inputs.h"

namespace {

using kelp::test::Bytes;
using kelp::test::FromHex;
using kelp::test::ToHex;

constexpr size_t kGuard = 16;
constexpr uint8_t kGuardByte = 0xA5;

// Compresses into len + 6 bytes of `fill` followed by guard bytes, and
// checks that no guard byte was written.
struct Compressed {
  int32_t result;
  std::vector<uint8_t> dst;  // len + 6 bytes
};
Compressed CompressInto(CCompressLZ77& codec, const std::vector<uint8_t>& in, uint8_t fill,
                        int32_t len) {
  const size_t room = static_cast<size_t>(len > 0 ? len : 0) + 6;
  std::vector<uint8_t> buffer(room, fill);
  buffer.resize(room + kGuard, kGuardByte);
  Compressed c;
  c.result = codec.Compress(in.data(), len, buffer.data());
  for (size_t k = room; k < buffer.size(); ++k) {
    EXPECT_EQ(buffer[k], kGuardByte) << "byte " << k << " past dst[len + 5] was written";
  }
  buffer.resize(room);
  c.dst = std::move(buffer);
  return c;
}
Compressed CompressInto(CCompressLZ77& codec, const std::vector<uint8_t>& in, uint8_t fill) {
  return CompressInto(codec, in, fill, static_cast<int32_t>(in.size()));
}

TEST(Compress, DocumentedStreams) {
  CCompressLZ77 codec;
  for (const kelp::test::DocumentedStream& c : kelp::test::DocumentedStreams()) {
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      const Compressed out = CompressInto(codec, Bytes(c.in), fill);
      const std::string what = "\"" + c.in + "\" over " + (fill ? "FF" : "00");
      EXPECT_EQ(out.result, c.result) << what;
      const size_t written = static_cast<size_t>(c.bits + 7) / 8;
      if (c.stream != nullptr) {
        std::vector<uint8_t> want = FromHex(c.stream);
        ASSERT_EQ(want.size(), written) << what;
        // Bits past the last token keep the buffer's own.
        if (fill != 0 && c.bits % 8 != 0) want.back() |= static_cast<uint8_t>(0xFF >> (c.bits % 8));
        EXPECT_EQ(ToHex(out.dst.data(), written), ToHex(want)) << what;
      }
      for (size_t k = written; k < out.dst.size(); ++k) {
        EXPECT_EQ(out.dst[k], fill) << what << ": byte " << k << " holds no bit but was written";
      }
    }
  }
}

TEST(Compress, LongestMatchesDoubleUpToTheWindow) {
  CCompressLZ77 codec;
  for (const kelp::test::RepeatedInput& c : kelp::test::RepeatedInputs()) {
    const Compressed out = CompressInto(codec, kelp::test::Repeat(c.unit, static_cast<size_t>(c.times)), 0);
    EXPECT_EQ(out.result, c.result) << c.unit << " x " << c.times;
    if (c.start != nullptr) {
      const std::vector<uint8_t> start = FromHex(c.start);
      EXPECT_EQ(ToHex(out.dst.data(), start.size()), ToHex(start)) << c.unit << " x " << c.times;
    }
  }
}

TEST(Compress, RefusesInputAboveTheWindowWritingNothing) {
  CCompressLZ77 codec;
  const std::vector<uint8_t> in(65537, 'a');
  const Compressed out = CompressInto(codec, in, 0x5C);
  EXPECT_EQ(out.result, -1);
  for (uint8_t b : out.dst) ASSERT_EQ(b, 0x5C);
  // 65536 bytes are taken.
  EXPECT_GT(CompressInto(codec, std::vector<uint8_t>(65536, 'a'), 0).result, 0);
}

TEST(Compress, NegativeLengthGivesZeroWritingNothing) {
  CCompressLZ77 codec;
  const std::vector<uint8_t> in(8, 'a');
  for (int32_t len : {0, -1, -65537}) {
    const Compressed out = CompressInto(codec, in, 0x5C, len);
    EXPECT_EQ(out.result, 0) << len;
    for (uint8_t b : out.dst) EXPECT_EQ(b, 0x5C) << len;
  }
}

TEST(Compress, FurthestWriteIsTheLastByteOfTheRoom) {
  const std::vector<uint8_t> in = kelp::test::FurthestWriteInput();
  ASSERT_EQ(in.size(), 36872u);
  CCompressLZ77 codec;
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    const Compressed out = CompressInto(codec, in, fill);  // checks the guard bytes
    EXPECT_EQ(out.result, 0);
    // The match's last bit, the position's lowest (0), is the top bit of
    // dst[len + 5]; the rest of that byte is the buffer's own.
    EXPECT_EQ(out.dst[36877], fill & 0x7F);
    // The length code of 4097 begins with twelve one-bits.
    EXPECT_EQ(out.dst[36872], 0xFF);
  }
}

// Every stream decompresses to its input.
TEST(Compress, RoundTripsThroughDecompress) {
  std::mt19937_64 rng(0x4C5A3737);
  std::vector<std::vector<uint8_t>> inputs;
  auto add = [&](size_t n) {
    inputs.push_back(kelp::test::RandomBytes(rng, n));
    inputs.push_back(kelp::test::FewSymbols(rng, n, 2 + static_cast<int>(n % 3)));
    inputs.push_back(kelp::test::TextLike(rng, n));
    inputs.push_back(kelp::test::Runs(rng, n, 1 + static_cast<int>(n % 40)));
    inputs.push_back(kelp::test::Periodic(rng, n, 1 + n % 97, n % 2 ? 0 : 50));
  };
  for (size_t n = 0; n <= 260; ++n) add(n);
  for (size_t n = 512; n <= 65536; n *= 2) {
    add(n - 1);
    add(n);
    add(n + 1 + rng() % (n / 2));
  }
  add(65535);
  inputs.push_back(std::vector<uint8_t>(65536, 0));
  inputs.push_back(kelp::test::Repeat("ab", 32768));

  CCompressLZ77 codec;
  int compressed = 0;
  for (const auto& in : inputs) {
    if (in.size() > 65536) continue;
    const auto len = static_cast<int32_t>(in.size());
    const Compressed out = CompressInto(codec, in, static_cast<uint8_t>(len));
    ASSERT_GE(out.result, 0) << len;
    ASSERT_LT(out.result, len > 0 ? len : 1) << len;
    if (out.result == 0) continue;
    ++compressed;
    std::vector<uint8_t> back(in.size() + 8, 0xEE);
    ASSERT_EQ(codec.Decompress(back.data(), len, out.dst.data()), 1) << len;
    ASSERT_TRUE(std::equal(in.begin(), in.end(), back.begin())) << "size " << len;
  }
  EXPECT_GT(compressed, 500);  // most inputs compress, so most are read back
}

}  // namespace
