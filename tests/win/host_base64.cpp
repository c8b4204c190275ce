// ZRK_Encode64 and ZRK_Decode64 called as a host calls them: the state
// record's address in EAX, the other arguments on the stack.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "host.h"
#include "tests/common/base64_pieces.h"

namespace {

using kelp::test::ForEachCall;
using kelp::test::RandomSplit;

using ForcePathFn = int32_t(__stdcall*)(int32_t);
// Path numbers run from 0 to 2 and are what the force export takes. Number 0, the portable path,
// is the reference the others are compared with.
constexpr int kBase64PathCount = 3;
constexpr const char* kPathNames[kBase64PathCount] = {"portable", "ssse3", "avx2"};

// Three stack words of 4 bytes: input address, input length, output address. The record's address
// travels in EAX and so is not counted.
constexpr int kEncodeStackBytes = 12;
// One word more than the encoder, for the address of the error count.
constexpr int kDecodeStackBytes = 16;

struct Base64Exports {
  const void* encode;
  const void* decode;
};

// One logical call of the encoder. `Host::Call` runs the export five times, at four alignments and
// then once more for the result, and the stream still advances by one step because the record is
// put back before each run. The output buffer is not reset, so it ends up holding the last run's
// text.
int32_t Encode(Host& host, const Base64Exports& fx, Base64EncodeState* state,
               const std::string& in, char* out) {
  // Taken before the first run. Without it the second run would continue from an already advanced
  // record, and its result could differ from the first.
  Base64EncodeState start = *state;
  return static_cast<int32_t>(host.Call(
      "ZRK_Encode64", fx.encode, kEncodeStackBytes, Word(state),
      {Word(in.data()), static_cast<uint32_t>(in.size()), Word(out)},
      [&] { *state = start; }));
}

// Works like `Encode`, with the error count as a fourth stack argument. `*errors` is not put back
// between the five runs, so the expected counts hold only if the export stores its count there
// instead of adding to it.
int32_t Decode(Host& host, const Base64Exports& fx, Base64DecodeState* state,
               const std::string& in, uint8_t* out, int32_t* errors) {
  Base64DecodeState start = *state;
  return static_cast<int32_t>(host.Call(
      "ZRK_Decode64", fx.decode, kDecodeStackBytes, Word(state),
      {Word(in.data()), static_cast<uint32_t>(in.size()), Word(out), Word(errors)},
      [&] { *state = start; }));
}

// One piece of a stream as the call's input; the end-of-stream call has none.
std::string Piece(const char* src, size_t n) { return src != nullptr ? std::string(src, n) : std::string(); }

void CheckSingleCalls(Host& host, const Base64Exports& fx) {
  Base64EncodeState es{};
  char text[16] = {};
  int32_t n = Encode(host, fx, &es, "Man", text);
  host.Check(n == 4 && std::memcmp(text, "TWFu", 4) == 0, "ZRK_Encode64(\"Man\")",
             "writes TWFu and returns 4");

  Base64DecodeState ds{};
  uint8_t bytes[16] = {};
  // Starts at a value no correct call gives, so a decoder that never stores the count fails the
  // check for 0.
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
  // Different patterns in the two records, so that a byte cleared or carried over from the other
  // record shows up.
  a.reserved = 0xA5;
  b.reserved = 0x5A;
  char out[32] = {};
  std::string text;
  // Both streams write to the start of `out`, and the counts are summed. "M" and "ab" are
  // incomplete groups that should give nothing, so the total is 4 only if the third call alone
  // writes, completing "Man".
  int32_t n = Encode(host, fx, &a, "M", out);
  n += Encode(host, fx, &b, "ab", out);
  n += Encode(host, fx, &a, "an", out);
  text.assign(out, 4);
  host.Check(n == 4 && text == "TWFu", "ZRK_Encode64 on two records",
             "continues each stream from the record passed in EAX");
  // An empty input ends the stream. Record `b` still holds "ab", which becomes "YWI=".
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
  // Kept apart from `errors` so that the count stored by the final call is seen by itself. With
  // `nErrorTotal` also 1, the surplus "=" has been counted once.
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
  // 52 bytes are 17 full groups and one byte over: 17 * 4 = 68 characters fill a line, and the
  // last byte becomes "AA==" when the stream ends.
  Base64EncodeState es{};
  std::vector<char> out(2 * 52 + 6);
  int32_t n = Encode(host, fx, &es, std::string(52, '\0'), out.data());
  // Copied out before the next call, which writes to the start of the same buffer.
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
  // The two "=" are skipped and the six letters read as one run: T, Q, T, W give 4D 04 D6, then F
  // and u give 16 with four bits left over.
  n = Decode(host, fx, &ds, "TQ==TWFu", bytes, &errors);
  host.Check(n == 4 && std::memcmp(bytes, "M\x04\xD6\x16", 4) == 0 && errors == 2,
             "ZRK_Decode64(\"TQ==TWFu\")", "writes 4 bytes and counts the two misplaced \"=\"");
  // Six letters leave a group of two, which lacks two "=". This call therefore reports 2, and the
  // total becomes 2 + 2 = 4.
  n = Decode(host, fx, &ds, "", bytes, &errors);
  host.Check(n == 0 && errors == 2 && ds.nErrorTotal == 4, "ZRK_Decode64 end of stream",
             "counts the missing padding and keeps the running total");
}

// Many random streams through the DLL, encoded and decoded in random pieces.
void CheckRoundTrips(Host& host, const Base64Exports& fx) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Drops the low bits, which repeat after short periods in a generator modulo 2^32.
    return seed >> 8;
  };
  bool allOk = true;
  for (int round = 0; round < 60 && allOk; ++round) {
    std::string input(next() % 400, '\0');
    for (char& c : input) c = static_cast<char>(next());

    Base64EncodeState es{};
    std::string text;
    // Sized from the whole input, so it fits any piece. The 6 covers a call with no input, which
    // may still write CR LF and a padded group.
    std::vector<char> buf(2 * input.size() + 6);
    ForEachCall(input.data(), RandomSplit(next, input.size(), 70), [&](const char* src, size_t n) {
      const int32_t written = Encode(host, fx, &es, Piece(src, n), buf.data());
      text.append(buf.data(), static_cast<size_t>(written));
    });

    Base64DecodeState ds{};
    std::vector<uint8_t> out(text.size() + 4);
    int32_t produced = 0, errors = 0;
    // Each piece is written after what earlier pieces produced, whereas `errors` is overwritten by
    // each call. The verdict below therefore uses the record's running total.
    ForEachCall(text.data(), RandomSplit(next, text.size(), 90), [&](const char* src, size_t n) {
      produced += Decode(host, fx, &ds, Piece(src, n), out.data() + produced, &errors);
    });
    allOk = produced == static_cast<int32_t>(input.size()) &&
            std::memcmp(out.data(), input.data(), input.size()) == 0 && ds.nErrorTotal == 0;
  }
  host.Check(allOk, "ZRK_Encode64 then ZRK_Decode64", "round-trip random data in random pieces");
}

// One call's output, error count and the record after it.
struct CallTrace {
  // The record is kept as raw bytes, so the comparison also covers reserved bytes without naming
  // any field.
  std::string out;
  int32_t errors = 0;
  std::string record;
  bool operator==(const CallTrace&) const = default;
};

// Random text in the shapes a host may pass: our own lines, other widths,
// whitespace, junk bytes and "=" anywhere.
std::string MixedText(uint32_t (*next)(uint32_t&), uint32_t& seed) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  size_t length = next(seed) % 1500;
  // Junk comes before about one character in `density`: 1 puts some before each character, while
  // 150 leaves long clean runs.
  uint32_t density = 1 + next(seed) % 150;
  // Half of the texts use the encoder's own width of 68, the rest a width from 1 to 100.
  size_t width = next(seed) % 2 == 0 ? 68 : 1 + next(seed) % 100;
  for (size_t i = 0; i < length; ++i) {
    if (i != 0 && i % width == 0) text += "\r\n";
    if (next(seed) % density == 0) {
      switch (next(seed) % 3) {
        case 0: text += " \t\r\n"[next(seed) % 4]; break;
        case 1: text += static_cast<char>(next(seed)); break;
        default: text.append(1 + next(seed) % 3, '='); break;
      }
    }
    text += alphabet[next(seed) % 64];
  }
  return text;
}

// Keeps its state in the caller's `seed`, so it can be handed to `MixedText` as a plain function
// pointer.
uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// The vector path against the portable one on the same calls: every call's
// bytes, error count and record must be the same.
void CheckAgainstPortable(Host& host, const Base64Exports& fx, ForcePathFn force, int path) {
  uint32_t seed = 777;
  auto next = [&seed] { return NextRandom(seed); };
  bool decodeSame = true, encodeSame = true;
  for (int round = 0; round < 40 && decodeSame; ++round) {
    std::string text = MixedText(NextRandom, seed);
    // Split once and used for both paths, so that the traces line up call by call.
    const std::vector<size_t> pieces = RandomSplit(next, text.size(), 200);
    // Starts in the middle of a stream, with a random phase, pad count and held bits, so the paths
    // must also agree on states that a fresh record does not have.
    Base64DecodeState start{};
    start.nPhase = static_cast<int16_t>(NextRandom(seed) % 4);
    start.nPadCount = static_cast<int32_t>(NextRandom(seed) % 3);
    start.chBits = static_cast<uint8_t>(NextRandom(seed));
    std::vector<CallTrace> traces[2];
    for (int which = 0; which < 2; ++which) {
      // The choice stays in force until the next one, so it must be made before this path's calls.
      force(which == 0 ? 0 : path);
      Base64DecodeState ds = start;
      ForEachCall(text.data(), pieces, [&](const char* src, size_t n) {
        std::vector<uint8_t> out(n + 4);
        CallTrace t;
        const int32_t written = Decode(host, fx, &ds, Piece(src, n), out.data(), &t.errors);
        t.out.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
        t.record.assign(reinterpret_cast<const char*>(&ds), sizeof ds);
        traces[which].push_back(t);
      });
    }
    decodeSame = traces[0] == traces[1];
  }
  for (int round = 0; round < 40 && encodeSame; ++round) {
    std::string input(NextRandom(seed) % 1200, '\0');
    for (char& c : input) c = static_cast<char>(NextRandom(seed));
    Base64EncodeState start{};
    start.nPending = static_cast<int16_t>(NextRandom(seed) % 3);
    // Multiples of 4 from 0 to 68. The last is a full line, where a break is due before the next
    // group.
    start.nLineLen = static_cast<int16_t>(4 * (NextRandom(seed) % 18));
    start.chPending[0] = static_cast<uint8_t>(NextRandom(seed));
    start.chPending[1] = static_cast<uint8_t>(NextRandom(seed));
    const std::vector<size_t> pieces = RandomSplit(next, input.size(), 300);
    std::vector<CallTrace> traces[2];
    for (int which = 0; which < 2; ++which) {
      force(which == 0 ? 0 : path);
      Base64EncodeState es = start;
      ForEachCall(input.data(), pieces, [&](const char* src, size_t n) {
        std::vector<char> out(2 * n + 6);
        CallTrace t;
        const int32_t written = Encode(host, fx, &es, Piece(src, n), out.data());
        t.out.assign(out.data(), static_cast<size_t>(written));
        t.record.assign(reinterpret_cast<const char*>(&es), sizeof es);
        traces[which].push_back(t);
      });
    }
    encodeSame = traces[0] == traces[1];
  }
  // Every byte value at places across two lines of our text, in one call:
  // the vector classification must agree with the portable table for all.
  bool everyByteSame = true;
  // Three lines of 68 characters and two breaks make 208 bytes. Stepping by 7, which shares no
  // factor with 64, brings in the whole alphabet within any 64 characters.
  std::string lines;
  for (int i = 0; i < 3 * 68; ++i) {
    if (i != 0 && i % 68 == 0) lines += "\r\n";
    lines += static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7) % 64]);
  }
  // Offset 67 is the last character of the first line, 68 and 69 are its CR and LF, and 75 to 130
  // lie in the second line.
  for (size_t at : {0u, 5u, 17u, 31u, 47u, 60u, 67u, 68u, 69u, 75u, 100u, 130u}) {
    for (int c = 0; c < 256 && everyByteSame; ++c) {
      std::string text = lines;
      text[at] = static_cast<char>(c);
      CallTrace traces[2];
      for (int which = 0; which < 2; ++which) {
        force(which == 0 ? 0 : path);
        Base64DecodeState ds{};
        std::vector<uint8_t> out(text.size());
        int32_t n = Decode(host, fx, &ds, text, out.data(), &traces[which].errors);
        traces[which].out.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
        traces[which].record.assign(reinterpret_cast<const char*>(&ds), sizeof ds);
      }
      everyByteSame = traces[0] == traces[1];
    }
  }
  force(path);
  host.Check(everyByteSame, "ZRK_Decode64 with any byte in a line of our text",
             "gives the bytes, errors and record of the portable path");
  host.Check(decodeSame, "ZRK_Decode64 on mixed text in random pieces",
             "gives every call's bytes, errors and record exactly as the portable path");
  host.Check(encodeSame, "ZRK_Encode64 in random pieces from any line position",
             "gives every call's text and record exactly as the portable path");
}

}  // namespace

void RunBase64HostChecks(Host& host) {
  Base64Exports fx{host.Export("ZRK_Encode64", 2), host.Export("ZRK_Decode64", 1)};
  if (fx.encode == nullptr || fx.decode == nullptr) return;
  // The test DLL can force its Base64 path: then every check runs once on
  // each path the processor has, and the fastest one is left in place.
  auto force = reinterpret_cast<ForcePathFn>(
      reinterpret_cast<void*>(GetProcAddress(host.Dll(), "KelpTestForceBase64Path")));
  int paths = 0;
  // Without the force export there is a single pass with path 0, so `CheckAgainstPortable` is
  // never given a null `force`.
  for (int path = 0; path < (force != nullptr ? kBase64PathCount : 1); ++path) {
    if (force != nullptr) {
      // A result of 0 means the path was refused, so it is skipped without counting as a failure.
      if (force(path) == 0) continue;
      host.SetContext(std::string("[base64 path ") + kPathNames[path] + "] ");
      std::printf("base64 checks on the %s path\n", kPathNames[path]);
    }
    ++paths;
    CheckSingleCalls(host, fx);
    CheckStateTravelsInEax(host, fx);
    CheckLinesAndErrors(host, fx);
    CheckRoundTrips(host, fx);
    if (path != 0) CheckAgainstPortable(host, fx, force, path);
  }
  host.SetContext("");
  if (force != nullptr) {
    host.Check(paths >= 1 && force(0) == 1, "KelpTestForceBase64Path", "offers at least the portable path");
    // The count is one past the last valid path number.
    host.Check(force(kBase64PathCount) == 0, "KelpTestForceBase64Path", "refuses a path it does not have");
    // The loop condition itself selects the path: it tries 2, then 1, and stops at the first one
    // accepted. It makes no call for 0 and relies on the `force(0)` made in the check above.
    int fastest = kBase64PathCount - 1;
    while (fastest > 0 && force(fastest) == 0) --fastest;
  }
}
