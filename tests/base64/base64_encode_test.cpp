// The encoder: exact text of single calls and call sequences, the line
// layout, the record after each call, and the whole-stream property.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "base64_streams.h"
#include "tests/common/test_data.h"

namespace kelp::test {
namespace {

struct EncodeStep {
  std::string input;  // empty: the end-of-stream call
  std::string text;   // what the call writes
};

struct EncodeCase {
  const char* name;
  std::vector<EncodeStep> steps;
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }


std::string Zeros(size_t n) { return std::string(n, '\0'); }
std::string Line(const std::string& group) {
  std::string s;
  for (int i = 0; i < 17; ++i) s += group;
  return s;
}

const std::vector<EncodeCase>& EncodeCases() {
  static const std::vector<EncodeCase> cases = {
      {"ManThenEnd", {{"Man", "TWFu"}, {"", ""}}},
      {"OneByteWaitsForEnd", {{"M", ""}, {"", "TQ=="}}},
      {"TwoBytesWaitForEnd", {{"Ma", ""}, {"", "TWE="}}},
      {"OneBytePerCall", {{"a", ""}, {"b", ""}, {"c", "YWJj"}, {"", ""}}},
      {"HighBytes", {{"\xFF\xFE\xFD", "//79"}}},
      {"BytesAcrossSixBitBoundaries", {{std::string("\x80\x00\x7F", 3), "gAB/"}}},
      {"HeldOverGroupCompletedByLongerCall", {{"M", ""}, {"anMan", "TWFuTWFu"}, {"", ""}}},
      {"EndOnZeroedRecord", {{"", ""}}},
      {"FullLineHasNoBreakAtItsEnd", {{Zeros(51), Line("AAAA")}, {"", ""}}},
      {"BreakOnlyBeforeTheNextGroup", {{Zeros(54), Line("AAAA") + "\r\nAAAA"}}},
      {"PaddedGroupAfterFullLineGetsTheBreak", {{Zeros(52), Line("AAAA")}, {"", "\r\nAA=="}}},
      {"BreakFallsInsideALaterCall", {{Zeros(50), Line("AAAA").substr(0, 64)}, {Zeros(4), "AAAA\r\nAAAA"}}},
      // The end-of-stream call does not clear the held-over bytes.
      {"SecondEndRepeatsThePaddedGroup", {{"M", ""}, {"", "TQ=="}, {"", "TQ=="}, {"an", "TWFu"}}},
  };
  return cases;
}

class EncodeVectors : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeVectors, EachCallWritesItsText) {
  Base64EncodeState state{};
  const EncodeCase& c = GetParam();
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const EncodeStep& step = c.steps[i];
    std::string text =
        EncodeCall(reinterpret_cast<const uint8_t*>(step.input.data()), step.input.size(), &state);
    EXPECT_EQ(text, step.text) << "call " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Base64, EncodeVectors, ::testing::ValuesIn(EncodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The record between calls: held-over bytes, their count, the line length;
// after the end-of-stream call the padded positions hold zeros.
TEST(Base64EncodeRecord, HoldsPendingBytesAndLineLength) {
  Base64EncodeState state{};
  EncodeCall(FromHex("4D 61 6E 4D 61").data(), 5, &state);  // "ManMa"
  EXPECT_EQ(state.nPending, 2);
  EXPECT_EQ(state.chPending[0], 'M');
  EXPECT_EQ(state.chPending[1], 'a');
  EXPECT_EQ(state.nLineLen, 4);

  EXPECT_EQ(EncodeCall(nullptr, 0, &state), "TWE=");
  EXPECT_EQ(state.nPending, 2);
  EXPECT_EQ(state.chPending[2], 0);
  EXPECT_EQ(state.nLineLen, 8);

  Base64EncodeState one{};
  one.chPending[1] = 0x55;  // stale bytes behind the held-over one
  one.chPending[2] = 0x66;
  EncodeCall(Bytes("M").data(), 1, &one);
  EXPECT_EQ(EncodeCall(nullptr, 0, &one), "TQ==");
  EXPECT_EQ(one.nPending, 1);
  EXPECT_EQ(one.chPending[1], 0);
  EXPECT_EQ(one.chPending[2], 0);

  Base64EncodeState full{};
  std::vector<uint8_t> line(51, 0);
  EncodeCall(line.data(), line.size(), &full);
  EXPECT_EQ(full.nLineLen, 68);
  EXPECT_EQ(full.nPending, 0);
}

// The line-break test is equality with 68 on the 16-bit field: a length
// that is not a multiple of 4 never reaches it, and one past 68 reaches it
// only after wrapping around.
TEST(Base64EncodeRecord, LineBreakOnlyWhenLengthEquals68) {
  std::vector<uint8_t> data(3 * 1000, 0x41);
  Base64EncodeState odd{};
  odd.nLineLen = 2;
  std::string text = EncodeCall(data.data(), data.size(), &odd);
  EXPECT_EQ(text.size(), 4000u);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(odd.nLineLen, 2 + 4000);

  std::vector<uint8_t> many(3 * 16384, 0);
  Base64EncodeState past{};
  past.nLineLen = 72;  // 16383 groups until the field wraps round to 68
  text = EncodeCall(many.data(), many.size(), &past);
  ASSERT_EQ(text.size(), 4u * 16384 + 2);
  EXPECT_EQ(text.find("\r\n"), 4u * 16383);
  EXPECT_EQ(past.nLineLen, 4);
}

TEST(Base64EncodeRecord, ReservedByteIsLeftAlone) {
  auto rng = SeededRng(71);
  std::vector<uint8_t> data = RandomBytes(rng, 700);
  for (uint8_t mark : {0x00, 0x5A, 0xFF}) {
    Base64EncodeState state{};
    state.reserved = mark;
    EncodeStream(data, RandomSplit(rng, data.size(), 40), &state);
    EncodeCall(nullptr, 0, &state);
    EXPECT_EQ(state.reserved, mark);
  }
}

// RFC 4648 text without line breaks, from the bytes, group by group.
std::string PlainBase64(const std::vector<uint8_t>& data) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = uint32_t{data[i]} << 16;
    if (i + 1 < data.size()) v |= uint32_t{data[i + 1]} << 8;
    if (i + 2 < data.size()) v |= data[i + 2];
    s += alphabet[v >> 18];
    s += alphabet[(v >> 12) & 63];
    s += i + 1 < data.size() ? alphabet[(v >> 6) & 63] : '=';
    s += i + 2 < data.size() ? alphabet[v & 63] : '=';
  }
  return s;
}

// Any split of the input gives the same text: the RFC 4648 encoding with
// CR LF after every 68 characters except at the very end, of the length
// 4 * ceil(N / 3) + 2 * floor((ceil(N / 3) - 1) / 17).
TEST(Base64EncodeStream, AnySplitGivesTheLinedRfcText) {
  auto rng = SeededRng(2);
  for (int round = 0; round < 300; ++round) {
    size_t n = round < 120 ? static_cast<size_t>(round) : rng() % 3000;
    std::vector<uint8_t> data = RandomBytes(rng, n);
    std::string plain = PlainBase64(data);
    std::string expected;
    for (size_t at = 0; at < plain.size(); at += 68) {
      if (at != 0) expected += "\r\n";
      expected += plain.substr(at, 68);
    }
    size_t groups = (n + 2) / 3;
    ASSERT_EQ(expected.size(), n == 0 ? 0 : 4 * groups + 2 * ((groups - 1) / 17));

    Base64EncodeState whole{};
    std::vector<size_t> oneCall;
    if (n != 0) oneCall.push_back(n);
    ASSERT_EQ(EncodeStream(data, oneCall, &whole), expected) << n << " bytes in one call";
    for (size_t longest : {1, 2, 5, 64}) {
      Base64EncodeState state{};
      ASSERT_EQ(EncodeStream(data, RandomSplit(rng, n, longest), &state), expected)
          << n << " bytes in pieces of at most " << longest;
    }
  }
}

// Each call writes 4 characters per group it forms and at most one break
// per 17 groups.
TEST(Base64EncodeStream, CallOutputWithinItsBound) {
  auto rng = SeededRng(3);
  std::vector<uint8_t> data = RandomBytes(rng, 5000);
  Base64EncodeState state{};
  size_t at = 0;
  for (size_t n : RandomSplit(rng, data.size(), 300)) {
    int32_t pending = state.nPending;
    size_t groups = (pending + n) / 3;
    std::string text = EncodeCall(data.data() + at, n, &state);
    EXPECT_GE(text.size(), 4 * groups);
    EXPECT_LE(text.size(), 4 * groups + 2 * ((groups + 16) / 17));
    at += n;
  }
}

}  // namespace
}  // namespace kelp::test
