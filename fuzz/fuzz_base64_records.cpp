// The Base64 codec with whatever a record holds, as a caller that never
// zeroed it (or overwrote it) would pass: nPhase past 3, negative counts,
// counts near INT32_MAX, nPending past 2, nLineLen not a multiple of 4 or
// past 68. Whatever the record, no call reads or writes outside its buffers
// (exact-size heap copies for AddressSanitizer), no count comes back
// negative, the reserved bytes keep their values, and the decoder's bytes
// and counts are those of a plain per-character reference. Refused lengths
// (negative, or past Base64EncodeMaxLen) get null buffers: touching them
// faults, and the record must come back unchanged.
//
// Input: 16 bytes of decoder record, 8 of encoder record, one byte of
// options, then the text (or bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include <kelp/base64.h>
#include "fuzz/fuzz_check.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 whitespace, -2 invalid, -3 "=", else the 6-bit value.
int Class(uint8_t c) {
  if (c == '\t' || c == '\n' || c == '\r' || c == ' ') return -1;
  if (c == '=') return -3;
  const char* at = c != 0 ? std::strchr(kAlphabet, c) : nullptr;
  return at != nullptr ? static_cast<int>(at - kAlphabet) : -2;
}

int32_t Saturated(uint64_t n) { return n < INT32_MAX ? static_cast<int32_t>(n) : INT32_MAX; }

// The decoder one character at a time, with 64-bit counts; a negative
// count in the record is taken as none, and a phase past 3 takes no step.
struct Reference {
  std::vector<uint8_t> bytes;
  int32_t errors;
  Base64DecodeState after;
};
Reference Decode(const Base64DecodeState& record, const uint8_t* text, size_t len) {
  Reference r{{}, 0, record};
  int32_t phase = record.nPhase;
  uint64_t pad = record.nPadCount > 0 ? static_cast<uint64_t>(record.nPadCount) : 0;
  uint32_t bits = record.chBits;
  uint64_t err = 0;
  if (len == 0) {
    const int64_t p = static_cast<int64_t>(pad);
    switch (phase) {
      case 0: err = pad; break;
      case 1: err = pad + 1; break;
      case 2: err = static_cast<uint64_t>(p >= 2 ? p - 2 : 2 - p); break;
      case 3: err = static_cast<uint64_t>(p >= 1 ? p - 1 : 1 - p); break;
      default: break;
    }
  }
  for (size_t i = 0; i < len; ++i) {
    const int k = Class(text[i]);
    if (k == -3) ++pad;
    if (k == -2) ++err;
    if (k < 0) continue;
    err += pad;
    pad = 0;
    const auto v = static_cast<uint32_t>(k);
    switch (phase) {
      case 0: bits = v << 2; phase = 1; break;
      case 1: r.bytes.push_back(static_cast<uint8_t>(bits | v >> 4)); bits = (v & 15) << 4; phase = 2; break;
      case 2: r.bytes.push_back(static_cast<uint8_t>(bits | v >> 2)); bits = (v & 3) << 6; phase = 3; break;
      case 3: r.bytes.push_back(static_cast<uint8_t>(bits | v)); phase = 0; break;
      default: break;
    }
  }
  r.after.nPhase = static_cast<int16_t>(phase);
  r.after.nPadCount = Saturated(pad);
  r.after.chBits = static_cast<uint8_t>(bits);
  const uint64_t total = record.nErrorTotal > 0 ? static_cast<uint64_t>(record.nErrorTotal) : 0;
  r.after.nErrorTotal = Saturated(total + err);
  r.errors = Saturated(err);
  return r;
}

bool Same(const void* a, const void* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

void CheckDecode(Base64DecodeState& state, const uint8_t* text, size_t len) {
  const Reference expected = Decode(state, text, len);
  const std::vector<char> copy(text, text + len);  // exactly len bytes
  const size_t bound = (3 * len + 3) / 4;
  auto* dst = static_cast<uint8_t*>(std::malloc(bound + (bound == 0)));
  int32_t errors = -1;
  const int32_t n = Base64Decode(len ? copy.data() : nullptr, static_cast<int32_t>(len), dst, &state, &errors);
  FUZZ_CHECK_LE(0, n);
  FUZZ_CHECK_LE(n, bound);
  FUZZ_CHECK_LE(0, errors);
  FUZZ_CHECK_LE(0, state.nErrorTotal);
  FUZZ_CHECK_LE(0, state.nPadCount);
  FUZZ_CHECK_EQ(errors, expected.errors);
  FUZZ_CHECK(Same(&state, &expected.after, sizeof state));
  FUZZ_CHECK_EQ(std::span(dst, static_cast<size_t>(n)), expected.bytes);
  std::free(dst);
}

void CheckEncode(Base64EncodeState& state, const uint8_t* src, size_t len) {
  const Base64EncodeState before = state;
  const std::vector<uint8_t> copy(src, src + len);
  const size_t bound = 2 * len + 6;
  auto* dst = static_cast<char*>(std::malloc(bound));
  const int32_t n = Base64Encode(len ? copy.data() : nullptr, static_cast<int32_t>(len), dst, &state);
  FUZZ_CHECK_LE(0, n);
  FUZZ_CHECK_LE(n, bound);
  FUZZ_CHECK_EQ(state.reserved, before.reserved);
  FUZZ_CHECK(len == 0 || (state.nPending >= 0 && state.nPending <= 2));
  FUZZ_CHECK(len != 0 || n == 0 || n == 4 || n == 6);
  std::free(dst);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 25) return 0;
  Base64DecodeState dec;
  Base64EncodeState enc;
  std::memcpy(&dec, data, sizeof dec);
  std::memcpy(&enc, data + 16, sizeof enc);
  const uint8_t options = data[24];
  const uint8_t* payload = data + 25;
  const size_t len = size - 25;

  // Refused lengths touch nothing, the record included.
  if (options & 1) {
    const int32_t negative = (options & 2) ? INT32_MIN : -1 - static_cast<int32_t>(options >> 2);
    const Base64DecodeState decBefore = dec;
    const Base64EncodeState encBefore = enc;
    int32_t errors = -1;
    FUZZ_CHECK_EQ(Base64Decode(nullptr, negative, nullptr, &dec, &errors), 0);
    FUZZ_CHECK_EQ(errors, 0);
    FUZZ_CHECK_EQ(Base64Encode(nullptr, negative, nullptr, &enc), 0);
    const int32_t huge = INT32_MAX - static_cast<int32_t>(options >> 2) * 1000003;
    FUZZ_CHECK_EQ(Base64Encode(nullptr, std::max(huge, Base64EncodeMaxLen + 1), nullptr, &enc), 0);
    FUZZ_CHECK(Same(&dec, &decBefore, sizeof dec));
    FUZZ_CHECK(Same(&enc, &encBefore, sizeof enc));
  }

  // The text in two calls (cut where the options say), then the end of
  // stream, twice, from the record as given.
  const size_t cut = std::min(len, static_cast<size_t>(options) * 7);
  CheckDecode(dec, payload, cut);
  CheckDecode(dec, payload + cut, len - cut);
  CheckDecode(dec, nullptr, 0);
  CheckDecode(dec, nullptr, 0);

  CheckEncode(enc, payload, cut);
  CheckEncode(enc, payload + cut, len - cut);
  CheckEncode(enc, nullptr, 0);
  return 0;
}
