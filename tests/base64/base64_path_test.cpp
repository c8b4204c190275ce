// Every vector path against the portable one, call by call: the text or
// bytes each call writes, its result and error count, and the whole record
// after it must be identical for every split and every starting record.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "base64/base64_path.h"
#include "base64_path_guard.h"
#include "base64_streams.h"
#include "tests/common/test_data.h"

namespace kelp::base64 {
// Names the path in test output.
inline void PrintTo(Base64Path path, std::ostream* os) { *os << Base64PathName(path); }
}  // namespace kelp::base64

namespace kelp::test {
namespace {

using base64::Base64Path;

struct CallTrace {
  std::string out;
  int32_t errors = 0;
  std::array<uint8_t, 16> record{};
  bool operator==(const CallTrace&) const = default;
};

std::vector<CallTrace> TraceEncode(Base64Path path, const std::vector<uint8_t>& data,
                                   const std::vector<size_t>& pieces, Base64EncodeState state) {
  ForcedPath forced(path);
  std::vector<CallTrace> trace;
  ForEachCall(data.data(), pieces, [&](const uint8_t* src, size_t n) {
    CallTrace t;
    t.out = EncodeCall(src, n, &state);
    std::memcpy(t.record.data(), &state, sizeof state);
    trace.push_back(std::move(t));
  });
  return trace;
}

std::vector<CallTrace> TraceDecode(Base64Path path, const std::string& text, const std::vector<size_t>& pieces,
                                   Base64DecodeState state) {
  ForcedPath forced(path);
  std::vector<CallTrace> trace;
  ForEachCall(text.data(), pieces, [&](const char* src, size_t n) {
    CallTrace t;
    std::vector<uint8_t> bytes = DecodeCall(src, n, &state, &t.errors);
    t.out.assign(bytes.begin(), bytes.end());
    std::memcpy(t.record.data(), &state, sizeof state);
    trace.push_back(std::move(t));
  });
  return trace;
}

// The first call whose trace differs, for the failure message.
template <typename Trace>
std::string FirstDifference(const Trace& want, const Trace& got) {
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    if (!(want[i] == got[i])) {
      return "call " + std::to_string(i) + ": portable wrote " + std::to_string(want[i].out.size()) +
             " with " + std::to_string(want[i].errors) + " errors, the path " + std::to_string(got[i].out.size()) +
             " with " + std::to_string(got[i].errors) + "; records " +
             ToHex(want[i].record.data(), 16) + " / " + ToHex(got[i].record.data(), 16);
    }
  }
  return "traces of different lengths";
}

class Base64PathVsPortable : public ::testing::TestWithParam<Base64Path> {
 protected:
  void SetUp() override {
    if (!base64::Base64PathAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the path";
  }

  void ExpectSameEncode(const std::vector<uint8_t>& data, const std::vector<size_t>& pieces,
                        Base64EncodeState start = {}) {
    auto want = TraceEncode(Base64Path::kPortable, data, pieces, start);
    auto got = TraceEncode(GetParam(), data, pieces, start);
    EXPECT_TRUE(want == got) << data.size() << " bytes in " << pieces.size() << " calls: "
                             << FirstDifference(want, got);
  }

  void ExpectSameDecode(const std::string& text, const std::vector<size_t>& pieces,
                        Base64DecodeState start = {}) {
    auto want = TraceDecode(Base64Path::kPortable, text, pieces, start);
    auto got = TraceDecode(GetParam(), text, pieces, start);
    EXPECT_TRUE(want == got) << text.size() << " characters in " << pieces.size() << " calls: "
                             << FirstDifference(want, got);
  }
};

std::string EncodeWhole(const std::vector<uint8_t>& data) {
  Base64EncodeState state{};
  ForcedPath forced(Base64Path::kPortable);
  return EncodeStream(data, {data.size()}, &state);
}

std::vector<size_t> OneCall(size_t n) { return n == 0 ? std::vector<size_t>{} : std::vector<size_t>{n}; }

TEST_P(Base64PathVsPortable, EncodeRandomBytesInRandomSplits) {
  auto rng = SeededRng(1101);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> data = RandomBytes(rng, rng() % 3000);
    ExpectSameEncode(data, OneCall(data.size()));
    ExpectSameEncode(data, RandomSplit(rng, data.size(), 1 + rng() % 300));
  }
}

// Every line position, every number of held-over bytes, and line lengths
// that never or only after wrapping reach 68.
TEST_P(Base64PathVsPortable, EncodeFromEveryStartingRecord) {
  auto rng = SeededRng(1102);
  std::vector<int16_t> lineLens;
  for (int16_t l = 0; l <= 68; l += 4) lineLens.push_back(l);
  for (int16_t l : {2, 70, 72, -4}) lineLens.push_back(l);
  for (int16_t lineLen : lineLens) {
    for (int16_t pending = 0; pending <= 2; ++pending) {
      Base64EncodeState start{};
      start.chPending[0] = static_cast<uint8_t>(rng());
      start.chPending[1] = static_cast<uint8_t>(rng());
      start.chPending[2] = static_cast<uint8_t>(rng());
      start.reserved = static_cast<uint8_t>(rng());
      start.nPending = pending;
      start.nLineLen = lineLen;
      std::vector<uint8_t> data = RandomBytes(rng, 200 + rng() % 600);
      ExpectSameEncode(data, OneCall(data.size()), start);
      ExpectSameEncode(data, RandomSplit(rng, data.size(), 80), start);
    }
  }
}

// Whole lines behind a break, 0 to 9 of them (which go to the vector
// paths' line loop), from every place in the line: in one call, and from
// three of the places split in two at every byte.
TEST_P(Base64PathVsPortable, EncodeWholeLinesFromEveryLineOffset) {
  auto rng = SeededRng(1109);
  for (int16_t lineLen = 0; lineLen <= 68; lineLen += 4) {
    Base64EncodeState start{};
    start.nLineLen = lineLen;
    const size_t fill = 3 * static_cast<size_t>(68 - lineLen) / 4;  // the bytes that fill the line
    const bool everySplit = lineLen == 0 || lineLen == 36 || lineLen == 68;
    for (size_t lines = 0; lines <= 9; ++lines) {
      for (size_t extra : {0, 2, 50}) {
        std::vector<uint8_t> data = RandomBytes(rng, fill + 51 * lines + extra);
        ExpectSameEncode(data, OneCall(data.size()), start);
        if (!everySplit || extra != 2) continue;
        for (size_t at = 1; at < data.size(); ++at) ExpectSameEncode(data, {at, data.size() - at}, start);
      }
    }
  }
}

TEST_P(Base64PathVsPortable, DecodeOurTextInRandomSplits) {
  auto rng = SeededRng(1103);
  for (int round = 0; round < 200; ++round) {
    std::string text = EncodeWhole(RandomBytes(rng, rng() % 3000));
    ExpectSameDecode(text, OneCall(text.size()));
    ExpectSameDecode(text, RandomSplit(rng, text.size(), 1 + rng() % 300));
  }
}

// Text in other line widths, and with whitespace, junk or "=" sprinkled in
// at a random density: the vector loops stop at each such character.
TEST_P(Base64PathVsPortable, DecodeTextWithWhitespaceJunkAndPadding) {
  auto rng = SeededRng(1104);
  const std::string whitespace = " \t\r\n";
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int round = 0; round < 300; ++round) {
    std::string plain;
    for (char c : EncodeWhole(RandomBytes(rng, rng() % 2000))) {
      if (c != '\r' && c != '\n') plain += c;
    }
    std::string text;
    size_t width = 1 + rng() % 100;
    unsigned density = 1 + rng() % 200;  // one odd character in about this many
    for (size_t i = 0; i < plain.size(); ++i) {
      if (i != 0 && i % width == 0 && round % 3 == 0) text += "\r\n";
      if (rng() % density == 0) {
        switch (rng() % 4) {
          case 0: text += whitespace[rng() % whitespace.size()]; break;
          case 1: text += static_cast<char>(rng()); break;  // any byte, often invalid
          case 2: text.append(1 + rng() % 3, '='); break;
          default: text += alphabet[rng() % 64]; break;  // shifts the group phase
        }
      }
      text += plain[i];
    }
    ExpectSameDecode(text, OneCall(text.size()));
    ExpectSameDecode(text, RandomSplit(rng, text.size(), 1 + rng() % 200));
  }
}

// "=" at each single place of a clean text.
TEST_P(Base64PathVsPortable, DecodePadInEveryPlace) {
  auto rng = SeededRng(1105);
  std::string clean = EncodeWhole(RandomBytes(rng, 150));
  for (size_t at = 0; at <= clean.size(); ++at) {
    std::string text = clean;
    text.insert(at, "=");
    ExpectSameDecode(text, OneCall(text.size()));
  }
}

// Every byte value in every position of a 64-character block of data: the
// vector classification must agree with the class table for all 256.
TEST_P(Base64PathVsPortable, DecodeEveryByteInEveryPosition) {
  std::string base(64, 'Q');
  for (size_t at = 0; at < base.size(); ++at) {
    for (int c = 0; c < 256; ++c) {
      std::string text = base;
      text[at] = static_cast<char>(c);
      ExpectSameDecode(text, OneCall(text.size()));
    }
  }
}

// Every byte value in every place of a line of our text, its CR LF
// included, between two clean lines: the line loops must leave any line
// that is not 68 alphabet characters and CR LF to the portable rules.
TEST_P(Base64PathVsPortable, DecodeEveryByteInEveryPlaceOfALine) {
  auto rng = SeededRng(1107);
  const std::string clean = EncodeWhole(RandomBytes(rng, 51 * 4));
  ASSERT_EQ(clean.substr(138, 2), "\r\n");  // the end of the second line
  for (size_t at = 70; at < 140; ++at) {
    for (int c = 0; c < 256; ++c) {
      std::string text = clean;
      text[at] = static_cast<char>(c);
      ExpectSameDecode(text, OneCall(text.size()));
    }
  }
}

// Lines of our text taken a pair at a time: each line in turn spoiled
// whole (junk, whitespace, "=", a lost line break) or at one end, so that
// either line of a pair, or the single last one, is the one that is not
// clean; a call may also end right after the spoiled line. Nothing may be
// written for it, not even the bytes a clean pair's first line lends to
// the second.
TEST_P(Base64PathVsPortable, DecodeLinesWithOneThatIsNotClean) {
  constexpr size_t kLineChars = 70;  // 68 characters and CR LF
  auto rng = SeededRng(1108);
  const std::string clean = EncodeWhole(RandomBytes(rng, 51 * 7));
  ASSERT_EQ(clean.substr(5 * kLineChars + 68, 2), "\r\n");
  struct Spoiler {
    const char* name;
    size_t from, count;  // the characters of the line replaced by `with`
    char with;
  };
  const Spoiler spoilers[] = {
      {"all junk", 0, 68, '!'},          {"all spaces", 0, 68, ' '},   {"all \"=\"", 0, 68, '='},
      {"no line break", 68, 2, 'A'},     {"junk first", 0, 1, '\x80'}, {"\"=\" last", 67, 1, '='},
      {"CR LF early", 66, 2, '\r'},
  };
  for (size_t line = 0; line < 6; ++line) {
    for (const Spoiler& s : spoilers) {
      std::string text = clean;
      text.replace(kLineChars * line + s.from, s.count, s.count, s.with);
      if (s.with == '\r') text[kLineChars * line + s.from + 1] = '\n';
      SCOPED_TRACE(std::string(s.name) + " in line " + std::to_string(line));
      ExpectSameDecode(text, OneCall(text.size()));
      ExpectSameDecode(text.substr(0, kLineChars * (line + 1)), OneCall(kLineChars * (line + 1)));
    }
  }
}

// Records mid-group, with "=" pending, odd chBits and error totals: the
// portable rules finish the group before any vector loop may run.
TEST_P(Base64PathVsPortable, DecodeFromEveryStartingRecord) {
  auto rng = SeededRng(1106);
  for (int16_t phase = 0; phase <= 3; ++phase) {
    for (int32_t pad : {0, 1, 2, 5}) {
      Base64DecodeState start{};
      start.nPhase = phase;
      start.nPadCount = pad;
      start.chBits = static_cast<uint8_t>(rng());
      start.nErrorTotal = static_cast<int32_t>(rng() % 1000);
      start.reserved0[0] = static_cast<uint8_t>(rng());
      start.reserved1[2] = static_cast<uint8_t>(rng());
      std::string text = EncodeWhole(RandomBytes(rng, 300 + rng() % 500));
      ExpectSameDecode(text, OneCall(text.size()), start);
      ExpectSameDecode(text.substr(1 + rng() % 3), RandomSplit(rng, text.size() - 4, 70), start);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Base64, Base64PathVsPortable,
                         ::testing::Values(Base64Path::kSsse3, Base64Path::kAvx2),
                         [](const auto& info) { return std::string(base64::Base64PathName(info.param)); });

// The chooser: the portable path is always there, a forced path holds until
// changed, and an unavailable one is refused.
TEST(Base64Path, ForcingChoosesAmongAvailablePaths) {
  base64::Base64Path before = base64::Base64ActivePath();
  EXPECT_TRUE(base64::Base64PathAvailable(Base64Path::kPortable));
  EXPECT_TRUE(base64::Base64PathAvailable(before));
  for (int p = 0; p < base64::kBase64PathCount; ++p) {
    auto path = static_cast<Base64Path>(p);
    EXPECT_EQ(base64::Base64ForcePath(path), base64::Base64PathAvailable(path));
    if (base64::Base64PathAvailable(path)) {
      EXPECT_EQ(base64::Base64ActivePath(), path);
    }
  }
  EXPECT_FALSE(base64::Base64ForcePath(static_cast<Base64Path>(base64::kBase64PathCount)));
  EXPECT_TRUE(base64::Base64ForcePath(before));
}

}  // namespace
}  // namespace kelp::test
