// Hostile input through the DLL: damaged Base64 text and corrupt LZ77 streams
// reach ZRK_Decode64 and ZRK_Decompress as a host passes them on. The DLL
// must survive every one with the documented results.
#include <cstdint>
#include <string>
#include <vector>

#include "base64/base64.h"
#include "host.h"

namespace {

constexpr int kDecodeStackBytes = 16;

struct DecodeOutcome {
  int32_t bytes;
  int32_t callErrors;
  int32_t endErrors;
  bool withinBound;
};

// One whole call and the end-of-stream call. The output buffer carries a
// canary past the bound of ceil(3 * len / 4) bytes.
DecodeOutcome DecodeHostile(Host& host, const void* decode, const std::string& text) {
  const size_t bound = (3 * text.size() + 3) / 4;
  std::vector<uint8_t> out(bound + 16, 0xC5);
  Base64DecodeState state{};
  int32_t errors = -1, endErrors = -1;
  DecodeOutcome r{};
  r.bytes = static_cast<int32_t>(host.Call(
      "ZRK_Decode64 (hostile text)", decode, kDecodeStackBytes, Word(&state),
      {Word(text.data()), static_cast<uint32_t>(text.size()), Word(out.data()), Word(&errors)},
      [&] { state = Base64DecodeState{}; }));
  r.callErrors = errors;
  host.Call("ZRK_Decode64 (end of hostile text)", decode, kDecodeStackBytes, Word(&state),
            {0u, 0u, Word(out.data() + r.bytes), Word(&endErrors)},
            [&, saved = state] { state = saved; });
  r.endErrors = endErrors;
  r.withinBound = r.bytes >= 0 && static_cast<size_t>(r.bytes) <= bound;
  for (size_t i = bound; i < out.size(); ++i) r.withinBound = r.withinBound && out[i] == 0xC5;
  return r;
}

void CheckHostileBase64(Host& host) {
  const void* decode = host.Export("ZRK_Decode64", 1);
  if (decode == nullptr) return;

  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);

  struct Case {
    const char* what;
    std::string text;
    int32_t bytes, callErrors, endErrors;
  };
  const Case cases[] = {
      // 187 invalid bytes, and the "=" (0x3D) is followed by data: 188. The
      // 64 data characters make 48 bytes and end on a whole group.
      {"every byte value once", everyByte, 48, 188, 0},
      // Padding with no data before it: each "=" is surplus at the end.
      {"a huge run of \"=\"", std::string(200000, '='), 0, 0, 200000},
      {"text with no data characters", std::string(50000, '!') + "\r\n\t ", 0, 50000, 0},
      {"only whitespace", std::string(30000, '\n'), 0, 0, 0},
      {"bytes 0x80 to 0xFF", everyByte.substr(128), 0, 128, 0},
  };
  for (const Case& c : cases) {
    DecodeOutcome r = DecodeHostile(host, decode, c.text);
    std::string what = std::string("ZRK_Decode64 on ") + c.what;
    host.Check(r.withinBound, what, "writes nothing past its bound");
    host.Check(r.bytes == c.bytes && r.callErrors == c.callErrors && r.endErrors == c.endErrors,
               what, "gives the documented bytes and error counts");
  }
}

}  // namespace

void RunHostileHostChecks(Host& host) { CheckHostileBase64(host); }
