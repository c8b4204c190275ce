// ZRK_Encode64 and ZRK_Decode64 called as a host calls them: the state
// record's address in EAX, the other arguments on the stack.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "host.h"

namespace {

constexpr int kEncodeStackBytes = 12;
constexpr int kDecodeStackBytes = 16;

struct Base64Exports {
  const void* encode;
  const void* decode;
};

int32_t Encode(Host& host, const Base64Exports& fx, Base64EncodeState* state,
               const std::string& in, char* out) {
  Base64EncodeState start = *state;
  return static_cast<int32_t>(host.Call(
      "ZRK_Encode64", fx.encode, kEncodeStackBytes, Word(state),
      {Word(in.data()), static_cast<uint32_t>(in.size()), Word(out)},
      [&] { *state = start; }));
}

int32_t Decode(Host& host, const Base64Exports& fx, Base64DecodeState* state,
               const std::string& in, uint8_t* out, int32_t* errors) {
  Base64DecodeState start = *state;
  return static_cast<int32_t>(host.Call(
      "ZRK_Decode64", fx.decode, kDecodeStackBytes, Word(state),
      {Word(in.data()), static_cast<uint32_t>(in.size()), Word(out), Word(errors)},
      [&] { *state = start; }));
}

void CheckSingleCalls(Host& host, const Base64Exports& fx) {
  Base64EncodeState es{};
  char text[16] = {};
  int32_t n = Encode(host, fx, &es, "Man", text);
  host.Check(n == 4 && std::memcmp(text, "TWFu", 4) == 0, "ZRK_Encode64(\"Man\")",
             "writes TWFu and returns 4");

  Base64DecodeState ds{};
  uint8_t bytes[16] = {};
  int32_t errors = -1;
  n = Decode(host, fx, &ds, "TWFu", bytes, &errors);
  host.Check(n == 3 && std::memcmp(bytes, "Man", 3) == 0 && errors == 0,
             "ZRK_Decode64(\"TWFu\")", "writes Man, returns 3 and stores 0 errors");
}

// The record in EAX is the one that carries the stream: two interleaved
// streams on two records stay apart, and the reserved bytes come back as
// they went in.
void CheckStateTravelsInEax(Host& host, const Base64Exports& fx) {
  Base64EncodeState a{}, b{};
  a.reserved = 0xA5;
  b.reserved = 0x5A;
  char out[32] = {};
  std::string text;
  int32_t n = Encode(host, fx, &a, "M", out);
  n += Encode(host, fx, &b, "ab", out);
  n += Encode(host, fx, &a, "an", out);
  text.assign(out, 4);
  host.Check(n == 4 && text == "TWFu", "ZRK_Encode64 on two records",
             "continues each stream from the record passed in EAX");
  n = Encode(host, fx, &b, "", out);
  host.Check(n == 4 && std::memcmp(out, "YWI=", 4) == 0, "ZRK_Encode64 end of stream",
             "pads the group held in its own record");
  host.Check(a.reserved == 0xA5 && b.reserved == 0x5A, "ZRK_Encode64",
             "keeps the reserved byte of the record");

  Base64DecodeState d{};
  d.reserved0[0] = 0x11;
  d.reserved0[1] = 0x22;
  d.reserved1[0] = 0x33;
  d.reserved1[1] = 0x44;
  d.reserved1[2] = 0x55;
  uint8_t bytes[16] = {};
  int32_t errors = -1;
  n = Decode(host, fx, &d, "TW", bytes, &errors);
  n += Decode(host, fx, &d, "Fu=", bytes + n, &errors);
  int32_t endErrors = -1;
  int32_t end = Decode(host, fx, &d, "", bytes + n, &endErrors);
  host.Check(n == 3 && std::memcmp(bytes, "Man", 3) == 0 && end == 0 && endErrors == 1 &&
                 d.nErrorTotal == 1,
             "ZRK_Decode64 in pieces", "decodes Man and counts the surplus \"=\" at the end");
  host.Check(d.reserved0[0] == 0x11 && d.reserved0[1] == 0x22 && d.reserved1[0] == 0x33 &&
                 d.reserved1[1] == 0x44 && d.reserved1[2] == 0x55,
             "ZRK_Decode64", "keeps the reserved bytes of the record");
}

// The text's line layout and the decoder's error counts, as a host sees them.
void CheckLinesAndErrors(Host& host, const Base64Exports& fx) {
  Base64EncodeState es{};
  std::vector<char> out(2 * 52 + 6);
  int32_t n = Encode(host, fx, &es, std::string(52, '\0'), out.data());
  std::string text(out.data(), static_cast<size_t>(n));
  n = Encode(host, fx, &es, "", out.data());
  text.append(out.data(), static_cast<size_t>(n));
  std::string expected;
  for (int i = 0; i < 17; ++i) expected += "AAAA";
  expected += "\r\nAA==";
  host.Check(text == expected, "ZRK_Encode64 of 52 zero bytes",
             "writes 68 characters, then CR LF before the padded group");

  Base64DecodeState ds{};
  uint8_t bytes[16] = {};
  int32_t errors = -1;
  n = Decode(host, fx, &ds, "TQ==TWFu", bytes, &errors);
  host.Check(n == 4 && std::memcmp(bytes, "M\x04\xD6\x16", 4) == 0 && errors == 2,
             "ZRK_Decode64(\"TQ==TWFu\")", "writes 4 bytes and counts the two misplaced \"=\"");
  n = Decode(host, fx, &ds, "", bytes, &errors);
  host.Check(n == 0 && errors == 2 && ds.nErrorTotal == 4, "ZRK_Decode64 end of stream",
             "counts the missing padding and keeps the running total");
}

// Many random streams through the DLL, encoded and decoded in random pieces.
void CheckRoundTrips(Host& host, const Base64Exports& fx) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  bool allOk = true;
  for (int round = 0; round < 60 && allOk; ++round) {
    std::string input(next() % 400, '\0');
    for (char& c : input) c = static_cast<char>(next());

    Base64EncodeState es{};
    std::string text;
    std::vector<char> buf(2 * input.size() + 6);
    for (size_t at = 0; at < input.size();) {
      size_t piece = std::min<size_t>(input.size() - at, 1 + next() % 70);
      std::string part = input.substr(at, piece);
      int32_t n = Encode(host, fx, &es, part, buf.data());
      text.append(buf.data(), static_cast<size_t>(n));
      at += piece;
    }
    text.append(buf.data(), static_cast<size_t>(Encode(host, fx, &es, "", buf.data())));

    Base64DecodeState ds{};
    std::vector<uint8_t> out(text.size() + 4);
    int32_t produced = 0, errors = 0;
    for (size_t at = 0; at < text.size();) {
      size_t piece = std::min<size_t>(text.size() - at, 1 + next() % 90);
      produced += Decode(host, fx, &ds, text.substr(at, piece), out.data() + produced, &errors);
      at += piece;
    }
    Decode(host, fx, &ds, "", out.data() + produced, &errors);
    allOk = produced == static_cast<int32_t>(input.size()) &&
            std::memcmp(out.data(), input.data(), input.size()) == 0 && ds.nErrorTotal == 0;
  }
  host.Check(allOk, "ZRK_Encode64 then ZRK_Decode64", "round-trip random data in random pieces");
}

}  // namespace

void RunBase64HostChecks(Host& host) {
  Base64Exports fx{host.Export("ZRK_Encode64", 2), host.Export("ZRK_Decode64", 1)};
  if (fx.encode == nullptr || fx.decode == nullptr) return;
  CheckSingleCalls(host, fx);
  CheckStateTravelsInEax(host, fx);
  CheckLinesAndErrors(host, fx);
  CheckRoundTrips(host, fx);
}
