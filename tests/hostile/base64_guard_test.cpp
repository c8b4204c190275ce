// The Base64 codec with its input ending at an inaccessible page and its
// output buffer exactly as large as the documented bound, also ending at
// one: reading one byte past the text or writing one byte past the bound
// faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "tests/common/guard_pages.h"
#include "tests/common/test_data.h"

namespace {

using kelp::test::GuardedBuffer;

size_t DecodeBound(size_t len) { return (3 * len + 3) / 4; }

// Decodes `text` in one call and an end-of-stream call, with both the text
// and the output at guard pages; returns the bytes and the error total.
std::vector<uint8_t> GuardedDecode(const std::string& text, int32_t* errorTotal) {
  GuardedBuffer in(text.size() + 1);
  const char* src = reinterpret_cast<const char*>(in.PlaceAtEnd(text.data(), text.size()));
  GuardedBuffer out(DecodeBound(text.size()) + 1);
  uint8_t* dst = out.data() + 1;  // exactly DecodeBound bytes before the guard
  Base64DecodeState state{};
  int32_t errors = -1;
  int32_t n = Base64Decode(src, static_cast<int32_t>(text.size()), dst, &state, &errors);
  EXPECT_GE(errors, 0);
  EXPECT_LE(static_cast<size_t>(n), DecodeBound(text.size()));
  GuardedBuffer none(1);
  int32_t endErrors = -1;
  EXPECT_EQ(Base64Decode(src, 0, none.data() + 1, &state, &endErrors), 0);
  *errorTotal = state.nErrorTotal;
  return {dst, dst + n};
}

std::string Repeat(const std::string& s, size_t times) {
  std::string r;
  for (size_t i = 0; i < times; ++i) r += s;
  return r;
}

TEST(Base64Guard, HostileTextsStayInsideTheirBuffers) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  auto rng = kelp::test::SeededRng(7);
  std::string noise(5000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string dataOnly(4097, 'A');

  const std::vector<std::string> texts = {
      "", "T", "TW", "TWF", "TWFu", "=", Repeat("=", 100000), Repeat("=\r\n", 3000),
      Repeat(" \t\r\n", 4000), Repeat("!", 3000), everyByte, Repeat(everyByte, 64), noise,
      dataOnly, dataOnly.substr(0, 4095), dataOnly.substr(0, 4094), Repeat("TQ==", 2000),
  };
  for (const std::string& text : texts) {
    int32_t errors = 0;
    GuardedDecode(text, &errors);
    EXPECT_GE(errors, 0) << "text of " << text.size() << " bytes";
  }
}

TEST(Base64Guard, DataOnlyTextFillsTheBoundExactly) {
  // Text of only data characters is where the output comes nearest its bound.
  for (size_t len : {1, 2, 3, 4, 5, 67, 68, 4093, 4094, 4095, 4096}) {
    std::string text(len, 'w');
    int32_t errors = 0;
    std::vector<uint8_t> bytes = GuardedDecode(text, &errors);
    EXPECT_EQ(bytes.size(), len * 6 / 8) << len;
  }
}

TEST(Base64Guard, EncoderOutputEndsAtItsExactSize) {
  auto rng = kelp::test::SeededRng(11);
  for (size_t len : {0, 1, 2, 3, 50, 51, 52, 53, 54, 1000, 4095}) {
    std::vector<uint8_t> data = kelp::test::RandomBytes(rng, len);
    GuardedBuffer in(len + 1);
    const uint8_t* src = in.PlaceAtEnd(data.data(), len);
    // From a zeroed record one call writes 4 characters a group and a line
    // break before every group that starts a new line but the first.
    size_t groups = len / 3;
    size_t exact = groups == 0 ? 0 : 4 * groups + 2 * ((groups - 1) / 17);
    GuardedBuffer out(exact + 1);
    Base64EncodeState state{};
    int32_t n = Base64Encode(src, static_cast<int32_t>(len), out.chars() + 1, &state);
    EXPECT_EQ(static_cast<size_t>(n), exact) << len;
    GuardedBuffer tail(6);
    int32_t t = Base64Encode(src, 0, tail.chars(), &state);
    EXPECT_TRUE(t == 0 || t == 4 || t == 6) << len;
  }
}

}  // namespace
