// The worked examples of docs/*.md, run through the library: every line of
// every ```kelp-example block (docs/README.md gives their form) must hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <kelp/kelp.h>
#include "tests/common/test_data.h"

namespace {

using kelp::test::FromHex;
using kelp::test::ToHex;

// One example with the place it came from; Check puts file and line in its trace so that a failure
// points into the document.
struct Example {
  std::string file;
  int line;
  std::string text;
};

// Fence lines must match exactly: a trailing space keeps a block from opening. A file that cannot
// be opened gives an empty list, which the test reports.
std::vector<Example> ReadExamples(const std::filesystem::path& doc) {
  std::vector<Example> out;
  std::ifstream in(doc);
  std::string line;
  bool inBlock = false;
  // n counts every line, inside a block or not, so it is the line number an editor shows.
  for (int n = 1; std::getline(in, line); ++n) {
    if (line == "```kelp-example") {
      inBlock = true;
    } else if (line == "```") {
      inBlock = false;
    } else if (inBlock && !line.empty()) {
      out.push_back({doc.filename().string(), n, line});
    }
  }
  return out;
}

// "TEXT" with \r, \n, \t, \" and \\ escapes; `rest` gets what follows it.
std::string ParseQuoted(const std::string& s, std::string* rest) {
  std::string out;
  // With no quote, find gives npos and adding 1 wraps to 0, so reading starts at the first
  // character.
  size_t i = s.find('"') + 1;
  for (; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      // Stepping over the escaped character here keeps \" from ending the text. A character with
      // no special meaning stands for itself, which covers \" and \\.
      const char c = s[++i];
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  // Without a closing quote, nothing is left for rest.
  if (rest != nullptr) *rest = i < s.size() ? s.substr(i + 1) : "";
  return out;
}

// Missing bytes stay zero and bytes past the eighth are ignored.
DesBlock Block(const std::vector<uint8_t>& b) {
  DesBlock d{};
  for (size_t i = 0; i < 8 && i < b.size(); ++i) d.chBytes[i] = b[i];
  return d;
}

// Runs one example line; reports a failure naming the line when it does not hold.
void Check(const Example& e) {
  SCOPED_TRACE(e.file + ":" + std::to_string(e.line) + ": " + e.text);
  // The first arrow splits the line, so the left side cannot contain one. The 4 below is the
  // arrow's length with its spaces.
  const size_t arrow = e.text.find(" -> ");
  ASSERT_NE(arrow, std::string::npos) << "no ' -> '";
  const std::string lhs = e.text.substr(0, arrow), rhs = e.text.substr(arrow + 4);
  // A line with no space after the command takes the whole left side as the command and leaves
  // args empty.
  const std::string command = lhs.substr(0, lhs.find(' '));
  const std::string args = lhs.substr(command.size());

  if (command == "lz77-compress") {
    const std::vector<uint8_t> in = FromHex(args), want = FromHex(rhs);
    std::vector<uint8_t> dst(in.size() + 6, 0);
    auto codec = std::make_unique<CCompressLZ77>();
    const int32_t size = codec->Compress(in.data(), static_cast<int32_t>(in.size()), dst.data());
    ASSERT_GT(size, 0);
    // Cut to the size Compress returned, so the unused end of the buffer is not compared.
    dst.resize(static_cast<size_t>(size));
    EXPECT_EQ(ToHex(dst), ToHex(want));
  } else if (command == "lz77-decompress") {
    std::istringstream words(args);
    int32_t len = 0;
    words >> len;
    std::string streamHex;
    std::getline(words, streamHex);
    std::vector<uint8_t> stream = FromHex(streamHex);
    // Pads the stream with zeros up to what the decompressor may read for this output length; max
    // keeps a longer stream whole.
    stream.resize(std::max(stream.size(), static_cast<size_t>(Lz77MaxStreamRead(len))), 0);
    // Filled with a non-zero byte so that output left unwritten does not pass for decoded zeros.
    std::vector<uint8_t> out(static_cast<size_t>(len), 0xA5);
    auto codec = std::make_unique<CCompressLZ77>();
    EXPECT_EQ(codec->Decompress(out.data(), len, stream.data()), 1);
    EXPECT_EQ(out, FromHex(rhs));
  } else if (command == "base64-encode") {
    const std::vector<uint8_t> in = FromHex(args);
    // Room for 4 characters per 3 bytes, the line breaks and the end-of-stream tail: 3 bytes get
    // 18 characters and need 4 before the tail.
    std::string text(2 * in.size() + 12, '\0');
    Base64EncodeState state{};
    int32_t n = Base64Encode(in.data(), static_cast<int32_t>(in.size()), text.data(), &state);
    // A call with length 0 ends the stream and writes out the bytes still pending in state, so it
    // must use the same record and continue at n.
    n += Base64Encode(nullptr, 0, text.data() + n, &state);
    text.resize(static_cast<size_t>(n));
    EXPECT_EQ(text, ParseQuoted(rhs, nullptr));
  } else if (command == "base64-decode") {
    std::string rest;
    const std::string text = ParseQuoted(args, &rest);
    const size_t errorsAt = rhs.find("errors ");
    ASSERT_NE(errorsAt, std::string::npos) << "no 'errors N'";
    std::vector<uint8_t> out(text.size() + 3, 0);
    Base64DecodeState state{};
    int32_t errors = 0;
    int32_t n = Base64Decode(text.data(), static_cast<int32_t>(text.size()), out.data(), &state, &errors);
    n += Base64Decode(nullptr, 0, out.data() + n, &state, &errors);
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(ToHex(out), ToHex(FromHex(rhs.substr(0, errorsAt))));
    // The total in the record spans both calls, whereas errors holds the count of the last one.
    // The 7 skips "errors ".
    EXPECT_EQ(state.nErrorTotal, std::stoi(rhs.substr(errorsAt + 7)));
  } else if (command == "des-schedule") {
    const size_t roundAt = args.find(" round ");
    ASSERT_NE(roundAt, std::string::npos) << "no 'round R'";
    const DesBlock key = Block(FromHex(args.substr(0, roundAt)));
    const int round = std::stoi(args.substr(roundAt + 7));
    // Rounds count from 1 in the documents; this keeps the index round - 1 within the 16 round
    // keys.
    ASSERT_TRUE(round >= 1 && round <= 16);
    DesKeySchedule schedule;
    DesSetKey(&key, &schedule);
    EXPECT_EQ(ToHex(schedule.rounds[round - 1].chGroups, 8), ToHex(FromHex(rhs)));
  } else if (command == "des-encrypt") {
    const std::vector<uint8_t> words = FromHex(args);
    // Eight key bytes, then eight plaintext bytes; the iterators below rely on this size.
    ASSERT_EQ(words.size(), 16u);
    const DesBlock key = Block({words.begin(), words.begin() + 8});
    const DesBlock plain = Block({words.begin() + 8, words.end()});
    DesKeySchedule schedule;
    DesBlock out;
    DesSetKey(&key, &schedule);
    DesEncryptBlock(&plain, &out, &schedule);
    EXPECT_EQ(ToHex(out.chBytes, 8), ToHex(FromHex(rhs)));
  } else {
    // A misspelt command fails here and is not silently skipped.
    ADD_FAILURE() << "unknown example command " << command;
  }
}

TEST(DocsExamples, EveryWorkedExampleHolds) {
  for (const char* doc : {"lz77-stream.md", "base64-text.md", "des-schedule.md"}) {
    const std::vector<Example> examples = ReadExamples(std::filesystem::path(KELP_DOCS_DIR) / doc);
    // A format description without its examples would pass unchecked.
    EXPECT_FALSE(examples.empty()) << doc << " has no kelp-example block";
    // A failed ASSERT in Check ends only that example, so the remaining ones still run.
    for (const Example& e : examples) Check(e);
  }
}

}  // namespace
