// The decoder: exact bytes and error counts of call sequences, the
// end-of-stream error table, the record's reserved bytes, and the fast path
// against the per-character path.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "base64/base64_char_class.h"
#include "base64/base64_pair_values.h"
#include "base64/decode_step.h"
#include "base64_streams.h"
#include "tests/common/test_data.h"

namespace kelp::test {
namespace {

struct DecodeStep {
  std::string text;   // empty: the end-of-stream call
  std::string bytes;  // what the call writes
  int32_t errors;     // what the call stores through `errors`
};

struct DecodeCase {
  const char* name;
  std::vector<DecodeStep> steps;
  int32_t total;  // nErrorTotal at the end
};
// Names the case in test output (instead of a dump of its bytes).
inline void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }


const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"OneGroup", {{"TWFu", "Man", 0}, {"", "", 0}}, 0},
      {"OnePad", {{"TWE=", "Ma", 0}, {"", "", 0}}, 0},
      {"TwoPads", {{"TQ==", "M", 0}, {"", "", 0}}, 0},
      {"OnePadMissing", {{"TQ=", "M", 0}, {"", "", 1}}, 1},
      {"BothPadsMissing", {{"TQ", "M", 0}, {"", "", 2}}, 2},
      {"LoneCharacter", {{"T", "", 0}, {"", "", 1}}, 1},
      {"ThreeCharactersNoPad", {{"TWE", "Ma", 0}, {"", "", 1}}, 1},
      {"SurplusPadAfterFullGroup", {{"TWFu=", "Man", 0}, {"", "", 1}}, 1},
      {"ThreePads", {{"TQ===", "M", 0}, {"", "", 1}}, 1},
      {"WhitespaceAnywhereAndGroupAcrossCalls",
       {{"TW Fu\r\n\tYW", "Mana", 0}, {"Jj", "bc", 0}, {"", "", 0}},
       0},
      {"InvalidCharacter", {{"TW!Fu", "Man", 1}, {"", "", 0}}, 1},
      {"HighByteIsInvalid", {{"TW\xFF" "Fu", "Man", 1}, {"", "", 0}}, 1},
      {"NulIsInvalid", {{std::string("TW\0Fu", 5), "Man", 1}}, 1},
      {"WhitespaceBetweenPadsKeepsTheirCount", {{"TQ=\r\n=", "M", 0}, {"", "", 0}}, 0},
      // "=" only raises the pad count: data after it carries on in phase 2.
      {"DataAfterPadding", {{"TQ==TWFu", "M\x04\xD6\x16", 2}, {"", "", 2}}, 4},
      {"PadsAcrossCalls", {{"TQ=", "M", 0}, {"=", "", 0}, {"TWFu", "\x04\xD6\x16", 2}}, 2},
      // The end-of-stream call leaves the record as it was.
      {"SecondEndCountsAgain", {{"TWFuTQ", "ManM", 0}, {"", "", 2}, {"", "", 2}}, 4},
      {"EndOnZeroedRecord", {{"", "", 0}}, 0},
      {"OnlyJunk", {{"!!  ??", "", 4}, {"", "", 0}}, 4},
  };
  return cases;
}

class DecodeVectors : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeVectors, EachCallWritesItsBytesAndCountsItsErrors) {
  Base64DecodeState state{};
  const DecodeCase& c = GetParam();
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const DecodeStep& step = c.steps[i];
    int32_t errors = 0;
    std::vector<uint8_t> bytes = DecodeCall(step.text.data(), step.text.size(), &state, &errors);
    EXPECT_EQ(ToHex(bytes), ToHex(Bytes(step.bytes))) << "call " << i;
    EXPECT_EQ(errors, step.errors) << "call " << i;
  }
  EXPECT_EQ(state.nErrorTotal, c.total);
}

INSTANTIATE_TEST_SUITE_P(Base64, DecodeVectors, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Errors counted by the end-of-stream call, by the data characters of the
// last group (the phase) and the "=" after them.
struct EndCase {
  const char* text;
  int32_t endErrors;
};

TEST(Base64DecodeEnd, ErrorsByPhaseAndPadCount) {
  const EndCase cases[] = {
      {"", 0},         {"=", 1},        {"==", 2},        {"TWFu", 0},     {"TWFu===", 3},
      {"T", 1},        {"T=", 2},       {"T==", 3},       {"T===", 4},
      {"TQ", 2},       {"TQ=", 1},      {"TQ==", 0},      {"TQ===", 1},    {"TQ====", 2},
      {"TWE", 1},      {"TWE=", 0},     {"TWE==", 1},     {"TWE===", 2},
  };
  for (const EndCase& c : cases) {
    Base64DecodeState state{};
    int32_t errors = 0;
    DecodeCall(c.text, std::strlen(c.text), &state, &errors);
    EXPECT_EQ(errors, 0) << c.text;
    DecodeCall(nullptr, 0, &state, &errors);
    EXPECT_EQ(errors, c.endErrors) << '"' << c.text << '"';
    EXPECT_EQ(state.nErrorTotal, c.endErrors) << c.text;
  }
}

TEST(Base64DecodeRecord, FieldsAfterACall) {
  Base64DecodeState state{};
  int32_t errors = 0;
  DecodeCall("TWFuTQ=", 7, &state, &errors);
  EXPECT_EQ(state.nPhase, 2);
  EXPECT_EQ(state.nPadCount, 1);
  EXPECT_EQ(state.chBits, 0x00);  // "Q" = 16: low four bits 0
  DecodeCall("TWE", 3, &state, &errors);  // continues in phase 2
  EXPECT_EQ(state.nPhase, 1);
  EXPECT_EQ(state.nPadCount, 0);
  EXPECT_EQ(errors, 1);
}

// Random faulty text, decoded with the reserved bytes marked: they come
// back as they went in.
TEST(Base64DecodeRecord, ReservedBytesAreLeftAlone) {
  auto rng = SeededRng(5);
  std::string text;
  const char* alphabet = "AZaz09+/= \r\n!~\x80";
  for (int i = 0; i < 2000; ++i) text += alphabet[rng() % 15];
  for (uint8_t mark : {0x00, 0x3C, 0xFF}) {
    Base64DecodeState state{};
    state.reserved0[0] = mark;
    state.reserved0[1] = static_cast<uint8_t>(mark ^ 0x11);
    state.reserved1[0] = static_cast<uint8_t>(mark ^ 0x22);
    state.reserved1[1] = static_cast<uint8_t>(mark ^ 0x33);
    state.reserved1[2] = static_cast<uint8_t>(mark ^ 0x44);
    DecodeStream(text, RandomSplit(rng, text.size(), 50), &state);
    EXPECT_EQ(state.reserved0[0], mark);
    EXPECT_EQ(state.reserved0[1], mark ^ 0x11);
    EXPECT_EQ(state.reserved1[0], mark ^ 0x22);
    EXPECT_EQ(state.reserved1[1], mark ^ 0x33);
    EXPECT_EQ(state.reserved1[2], mark ^ 0x44);
  }
}

TEST(Base64CharClass, EveryByteValue) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int c = 0; c < 256; ++c) {
    int16_t expected = base64::CharClassInvalid;
    size_t at = alphabet.find(static_cast<char>(c));
    if (c != 0 && at != std::string::npos) expected = static_cast<int16_t>(at);
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') expected = base64::CharClassWhitespace;
    if (c == '=') expected = base64::CharClassPad;
    EXPECT_EQ(base64::Base64CharClass[c], expected) << "byte " << c;
  }
}

// The pair table against the class table, for every 16-bit word.
TEST(Base64PairValues, EveryPairOfByteValues) {
  for (int word = 0; word < 65536; ++word) {
    const int16_t first = base64::Base64CharClass[word & 0xFF], second = base64::Base64CharClass[word >> 8];
    const int16_t want = first >= 0 && second >= 0 ? static_cast<int16_t>(first << 6 | second) : -1;
    ASSERT_EQ(base64::kBase64PairValues[static_cast<size_t>(word)], want) << "word " << word;
  }
}

// The whole decoder against its per-character rules alone
// (Base64DecodeByCharacter), call by call: texts with a whitespace,
// invalid or "=" byte at every position, runs of them, records that start
// mid-group or with "=" pending, in one call and in random splits. Each
// call's bytes, result, error count and record must be the same.
struct FastVsCharacter {
  std::string text;
  Base64DecodeState start;
};

std::vector<FastVsCharacter> FastPathCases() {
  auto rng = SeededRng(6);
  std::vector<uint8_t> data = RandomBytes(rng, 120);
  Base64EncodeState es{};
  const std::string clean = EncodeStream(data, {data.size()}, &es);
  const char specials[] = {' ', '\r', '\n', '\t', '=', '!', '\x80', '\0', '-'};
  std::vector<FastVsCharacter> cases;
  for (size_t at = 0; at <= 80; ++at) {
    for (char s : specials) cases.push_back({clean.substr(0, at) + s + clean.substr(at), {}});
  }
  // Lines of our text that are not clean, their line breaks kept in place:
  // a byte replaced in every place of the first two lines and their CR LF,
  // and a line whose rest is replaced from every place on, after which the
  // record shows what its clean groups left (the calls by lines end there).
  for (size_t at = 0; at < 140; ++at) {
    const size_t lineEnd = at / 70 * 70 + 68;
    for (char s : specials) {
      std::string t = clean;
      t[at] = s;
      cases.push_back({t, {}});
      if (at < lineEnd) cases.push_back({t.replace(at, lineEnd - at, lineEnd - at, s), {}});
    }
  }
  for (int i = 0; i < 200; ++i) {
    std::string t = clean;
    for (int k = rng() % 12; k > 0; --k) {
      size_t at = rng() % (t.size() + 1);
      t.insert(at, std::string(1 + rng() % 3, specials[rng() % sizeof specials]));
    }
    cases.push_back({t, {}});
  }
  for (int16_t phase = 0; phase <= 3; ++phase) {
    for (int32_t pad : {0, 1, 3}) {
      Base64DecodeState start{};
      start.nPhase = phase;
      start.nPadCount = pad;
      start.chBits = static_cast<uint8_t>(rng());
      cases.push_back({clean, start});
      cases.push_back({clean.substr(1 + rng() % 7), start});
    }
  }
  return cases;
}

// One call of each decoder from the same record.
void ExpectSameCall(const char* src, size_t len, Base64DecodeState& fast, Base64DecodeState& slow,
                    const std::string& what) {
  const size_t bound = (3 * len + 3) / 4;
  std::vector<uint8_t> fastOut(bound + 1, 0xA7), slowOut(bound + 1, 0xA7);
  int32_t fastErrors = -1, slowErrors = -1;
  int32_t fastN = Base64Decode(src, static_cast<int32_t>(len), fastOut.data(), &fast, &fastErrors);
  int32_t slowN = base64::Base64DecodeByCharacter(src, static_cast<int32_t>(len), slowOut.data(), &slow, &slowErrors);
  ASSERT_EQ(fastN, slowN) << what;
  ASSERT_EQ(ToHex(fastOut), ToHex(slowOut)) << what;
  ASSERT_EQ(fastErrors, slowErrors) << what;
  ASSERT_EQ(std::memcmp(&fast, &slow, sizeof slow), 0) << what;
}

TEST(Base64DecodeFastPath, AgreesWithThePerCharacterRules) {
  auto rng = SeededRng(7);
  for (const FastVsCharacter& c : FastPathCases()) {
    // One call, random pieces, and calls that end with each line of our
    // text (the record after a line break holds the line's chBits).
    const size_t n = c.text.size();
    std::vector<size_t> byLines(n / 70, 70);
    if (n % 70 != 0) byLines.push_back(n % 70);
    for (const std::vector<size_t>& pieces : {std::vector<size_t>{n}, RandomSplit(rng, n, 40), byLines}) {
      Base64DecodeState fast = c.start, slow = c.start;
      size_t at = 0;
      for (size_t n : pieces) {
        ExpectSameCall(c.text.data() + at, n, fast, slow, c.text);
        at += n;
      }
      ExpectSameCall(nullptr, 0, fast, slow, c.text + " (end of stream)");
    }
  }
}

// The per-character rules themselves, against the known-answer table.
TEST(Base64DecodeByCharacter, GivesTheKnownAnswers) {
  for (const DecodeCase& c : DecodeCases()) {
    Base64DecodeState state{};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const DecodeStep& step = c.steps[i];
      std::vector<uint8_t> bytes(step.text.size() + 1);
      int32_t errors = -1;
      int32_t n = base64::Base64DecodeByCharacter(step.text.data(), static_cast<int32_t>(step.text.size()),
                                                  bytes.data(), &state, &errors);
      bytes.resize(static_cast<size_t>(n));
      EXPECT_EQ(ToHex(bytes), ToHex(Bytes(step.bytes))) << c.name << ", call " << i;
      EXPECT_EQ(errors, step.errors) << c.name << ", call " << i;
    }
    EXPECT_EQ(state.nErrorTotal, c.total) << c.name;
  }
}

// Counts that reach INT32_MAX stay there instead of wrapping to negative
// numbers: records set up a few steps short of the limit, as 2^31 faults
// would leave them.
struct CountCase {
  const char* name;
  int16_t phase;
  int32_t padCount, errorTotal;
  const char* text;  // nullptr: the end-of-stream call
  int32_t callErrors, padAfter, totalAfter;
};

TEST(Base64DecodeCounts, SaturateAtInt32Max) {
  constexpr int32_t kMax = INT32_MAX;
  const CountCase cases[] = {
      {"\"=\" up to the limit", 0, kMax - 1, 0, "===", 0, kMax, 0},
      {"\"=\" at the limit, then data", 0, kMax, 7, "==T", kMax, 0, kMax},
      {"invalid bytes near the limit", 0, 0, kMax - 2, "!!!!!", 5, 0, kMax},
      {"the call's count past the limit", 0, kMax - 1, 0, "!!T", kMax, 0, kMax},
      {"end of stream, phase 0", 0, kMax, 0, nullptr, kMax, kMax, kMax},
      {"end of stream, phase 1", 1, kMax, 3, nullptr, kMax, kMax, kMax},
      {"end of stream, phase 2", 2, kMax, 0, nullptr, kMax - 2, kMax, kMax - 2},
      {"end of stream, total near the limit", 1, 4, kMax - 1, nullptr, 5, 4, kMax},
      // Records that were not zeroed: a negative count is taken as none.
      {"negative nPadCount, then data", 0, -5, 0, "T", 0, 0, 0},
      {"negative nPadCount, then \"=\"", 0, INT32_MIN, 0, "==", 0, 2, 0},
      {"negative nPadCount at the end", 0, INT32_MIN, 0, nullptr, 0, 0, 0},
      {"negative nPadCount at the end, phase 1", 1, -1, 0, nullptr, 1, 0, 1},
      {"negative nErrorTotal", 0, 0, INT32_MIN, "!", 1, 0, 1},
  };
  for (const CountCase& c : cases) {
    Base64DecodeState state{};
    state.nPhase = c.phase;
    state.nPadCount = c.padCount;
    state.nErrorTotal = c.errorTotal;
    int32_t errors = 0;
    DecodeCall(c.text, c.text ? std::strlen(c.text) : 0, &state, &errors);
    EXPECT_EQ(errors, c.callErrors) << c.name;
    EXPECT_EQ(state.nPadCount, c.padAfter) << c.name;
    EXPECT_EQ(state.nErrorTotal, c.totalAfter) << c.name;
  }
}

}  // namespace
}  // namespace kelp::test
