// The Base64 codec with its input ending at an inaccessible page and its
// output buffer exactly as large as the documented bound, also ending at
// one: reading one byte past the text or writing one byte past the bound
// faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "tests/common/guard_pages.h"
#include "tests/base64/literal_base64.h"
#include "tests/common/test_data.h"

namespace {

using kelp::test::GuardedBuffer;

size_t DecodeBound(size_t len) { return (3 * len + 3) / 4; }

// What one call with the text and the end-of-stream call gave.
struct Decoded {
  std::vector<uint8_t> bytes;
  int32_t errors = 0;     // the call's count
  int32_t endErrors = 0;  // the end-of-stream call's
  Base64DecodeState state{};
};

// Decodes `text` in one call and an end-of-stream call, with both the text
// and the output at guard pages.
Decoded GuardedDecode(const std::string& text) {
  GuardedBuffer in(text.size() + 1);
  const char* src = reinterpret_cast<const char*>(in.PlaceAtEnd(text.data(), text.size()));
  GuardedBuffer out(DecodeBound(text.size()) + 1);
  uint8_t* dst = out.data() + 1;  // exactly DecodeBound bytes before the guard
  Decoded d;
  d.errors = -1;
  int32_t n = Base64Decode(src, static_cast<int32_t>(text.size()), dst, &d.state, &d.errors);
  EXPECT_LE(static_cast<size_t>(n), DecodeBound(text.size()));
  GuardedBuffer none(1);
  d.endErrors = -1;
  EXPECT_EQ(Base64Decode(src, 0, none.data() + 1, &d.state, &d.endErrors), 0);
  d.bytes.assign(dst, dst + n);
  return d;
}

// The guarded calls give the literal decoder's bytes, counts and record.
void ExpectSameAsLiteralDecoder(const std::string& text) {
  const Decoded d = GuardedDecode(text);
  kelp::test::LiteralDecoder model;
  std::vector<uint8_t> bytes;
  const int32_t errors = model.Decode(text, bytes);
  const int32_t endErrors = model.End();
  const std::string what = "text of " + std::to_string(text.size()) + " bytes";
  EXPECT_EQ(kelp::test::ToHex(d.bytes), kelp::test::ToHex(bytes)) << what;
  EXPECT_EQ(d.errors, errors) << what;
  EXPECT_EQ(d.endErrors, endErrors) << what;
  EXPECT_EQ(d.state.nPhase, model.phase) << what;
  EXPECT_EQ(d.state.nPadCount, model.padCount) << what;
  EXPECT_EQ(d.state.chBits, model.bits) << what;
  EXPECT_EQ(d.state.nErrorTotal, model.errorTotal) << what;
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
  for (const std::string& text : texts) ExpectSameAsLiteralDecoder(text);
}

TEST(Base64Guard, DataOnlyTextFillsTheBoundExactly) {
  // Text of only data characters is where the output comes nearest its bound.
  for (size_t len : {1, 2, 3, 4, 5, 67, 68, 4093, 4094, 4095, 4096}) {
    std::string text(len, 'w');
    EXPECT_EQ(GuardedDecode(text).bytes.size(), len * 6 / 8) << len;
    ExpectSameAsLiteralDecoder(text);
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
    const std::string text(out.chars() + 1, static_cast<size_t>(n));
    // The same input one byte per call: the record's fields after it and
    // after the end-of-stream call, and the whole text, are the same.
    // chPending holds nPending bytes after the input, all three once the
    // end-of-stream call has padded them (the rest are whatever the last
    // group left).
    auto sameRecord = [](const Base64EncodeState& a, const Base64EncodeState& b, int held) {
      return a.nPending == b.nPending && a.nLineLen == b.nLineLen &&
             std::memcmp(a.chPending, b.chPending, static_cast<size_t>(held)) == 0;
    };
    Base64EncodeState slow{};
    for (size_t i = 0; i < len; ++i) {
      char piece[8];
      Base64Encode(&data[i], 1, piece, &slow);
    }
    EXPECT_TRUE(sameRecord(state, slow, slow.nPending)) << len;
    GuardedBuffer tail(6);
    int32_t t = Base64Encode(src, 0, tail.chars(), &state);
    char slowTail[6];
    Base64Encode(nullptr, 0, slowTail, &slow);
    EXPECT_TRUE(sameRecord(state, slow, slow.nPending != 0 ? 3 : 0)) << len;
    EXPECT_EQ(text + std::string(tail.chars(), static_cast<size_t>(t)),
              kelp::test::LiteralEncode(data))
        << len;
  }
}

// Records with every field set, so that a change to any of them shows.
Base64EncodeState MarkedEncodeState() {
  Base64EncodeState s;
  std::memset(&s, 0x5A, sizeof s);
  s.nPending = 2;
  s.nLineLen = 64;
  return s;
}
Base64DecodeState MarkedDecodeState() {
  Base64DecodeState s;
  std::memset(&s, 0x5A, sizeof s);
  s.nPhase = 3;
  s.nPadCount = 2;
  s.nErrorTotal = 9;
  return s;
}

// Lengths the codec refuses: src and dst are inaccessible pages, so any
// read or write faults; the result is 0 and the record is left as it was.
const int32_t kNegativeLengths[] = {-1, -2, -3, -4, -5, -68, -65536, INT32_MIN + 1, INT32_MIN};

TEST(Base64Guard, NegativeLengthTouchesNothing) {
  GuardedBuffer src(0), dst(0);
  for (int32_t len : kNegativeLengths) {
    Base64EncodeState enc = MarkedEncodeState();
    EXPECT_EQ(Base64Encode(src.data(), len, dst.chars(), &enc), 0) << len;
    Base64EncodeState encBefore = MarkedEncodeState();
    EXPECT_EQ(std::memcmp(&enc, &encBefore, sizeof enc), 0) << len;

    Base64DecodeState dec = MarkedDecodeState();
    int32_t errors = -1;
    EXPECT_EQ(Base64Decode(src.chars(), len, dst.data(), &dec, &errors), 0) << len;
    EXPECT_EQ(errors, 0) << len;
    Base64DecodeState decBefore = MarkedDecodeState();
    EXPECT_EQ(std::memcmp(&dec, &decBefore, sizeof dec), 0) << len;
  }
}

// The most characters one call can write for len bytes, whatever the
// record holds: two pending bytes join the first group, and a line break
// stands before the first group and every 17th after it.
uint64_t WorstCaseChars(uint64_t len) {
  const uint64_t groups = (len + 2) / 3;
  return 4 * groups + 2 * ((groups + 16) / 17);
}

TEST(Base64Guard, EncoderLengthLimitKeepsTheResultInRange) {
  constexpr uint64_t kMax = Base64EncodeMaxLen;
  EXPECT_LE(WorstCaseChars(kMax), uint64_t{INT32_MAX});
  EXPECT_GT(WorstCaseChars(kMax + 1), uint64_t{INT32_MAX});
  // From a zeroed record the first length whose text overflows int32 lies
  // a few bytes past the limit.
  const auto zeroedChars = [](uint64_t len) {
    const uint64_t groups = len / 3;
    return 4 * groups + 2 * ((groups - 1) / 17);
  };
  EXPECT_LE(zeroedChars(kMax), uint64_t{INT32_MAX});
  EXPECT_GT(zeroedChars(1564595232), uint64_t{INT32_MAX});
}

TEST(Base64Guard, EncoderRefusesLengthsPastTheLimit) {
  // Nothing may be read or written: src and dst are inaccessible pages.
  GuardedBuffer src(0), dst(0);
  for (int32_t len : {Base64EncodeMaxLen + 1, 1564595232, INT32_MAX}) {
    Base64EncodeState state = MarkedEncodeState();
    EXPECT_EQ(Base64Encode(src.data(), len, dst.chars(), &state), 0) << len;
    Base64EncodeState before = MarkedEncodeState();
    EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0) << len;
  }
}

}  // namespace
