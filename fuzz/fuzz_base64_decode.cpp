// The Base64 decoder on arbitrary text split at arbitrary points: the pieces
// give the same bytes, error total and final record as one call; the
// portable path gives, call by call, the bytes, the error count and the
// record of the per-character rules alone (Base64DecodeByCharacter), and
// every vector path those of the portable path; and no call
// writes past its bound of ceil(3 * len / 4) bytes (each call gets a heap
// buffer of exactly that size, so AddressSanitizer sees any overrun).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <kelp/base64.h>
#include "base64/base64_path.h"
#include "base64/decode_step.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/split_input.h"

namespace {

struct Decoded {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> calls;  // per call: its result, errors and record
  int32_t errorTotal = 0;
  int32_t errorSum = 0;
  Base64DecodeState end{};  // the record after the end-of-stream call
};

using DecodeFn = int32_t (*)(const char*, int32_t, uint8_t*, Base64DecodeState*, int32_t*);

void DecodePiece(DecodeFn decode, Base64DecodeState& state, const char* text, size_t len, Decoded& out) {
  size_t bound = (3 * len + 3) / 4;
  uint8_t* dst = static_cast<uint8_t*>(std::malloc(bound ? bound : 1));
  int32_t errors = -1;
  int32_t n = decode(text, static_cast<int32_t>(len), dst, &state, &errors);
  FUZZ_CHECK_LE(0, n);
  FUZZ_CHECK_LE(n, bound);
  FUZZ_CHECK_LE(0, errors);
  out.bytes.insert(out.bytes.end(), dst, dst + n);
  out.errorSum += errors;
  const auto* record = reinterpret_cast<const uint8_t*>(&state);
  out.calls.insert(out.calls.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n + 1));
  out.calls.insert(out.calls.end(), reinterpret_cast<const uint8_t*>(&errors),
                   reinterpret_cast<const uint8_t*>(&errors + 1));
  out.calls.insert(out.calls.end(), record, record + sizeof state);
  std::free(dst);
}

Decoded DecodeInPieces(const char* text, size_t len, const uint8_t* cuts, size_t ncuts,
                       DecodeFn decode = Base64Decode) {
  Decoded out;
  Base64DecodeState state{};
  kelp::fuzz::ForEachPiece(len, cuts, ncuts, [&](size_t at, size_t piece) {
    // Exactly `piece` bytes on the heap, so a read past the piece is seen.
    std::vector<char> copy(text + at, text + at + piece);
    DecodePiece(decode, state, copy.data(), piece, out);
  });
  int32_t endErrors = -1;
  uint8_t none[1];
  FUZZ_CHECK_EQ(decode(nullptr, 0, none, &state, &endErrors), 0);
  FUZZ_CHECK_LE(0, endErrors);
  out.errorSum += endErrors;
  out.errorTotal = state.nErrorTotal;
  out.end = state;
  return out;
}

bool SameRecord(const Base64DecodeState& a, const Base64DecodeState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelp::fuzz::SplitInput in;
  if (!kelp::fuzz::ParseSplitInput(data, size, &in)) return 0;
  const uint8_t* cuts = in.cuts;
  const size_t ncuts = in.ncuts, len = in.len;
  const char* text = reinterpret_cast<const char*>(in.payload);

  Decoded whole = DecodeInPieces(text, len, nullptr, 0);
  Decoded split = DecodeInPieces(text, len, cuts, ncuts);
  FUZZ_CHECK_EQ(whole.bytes, split.bytes);
  FUZZ_CHECK_EQ(whole.errorTotal, split.errorTotal);
  FUZZ_CHECK(SameRecord(whole.end, split.end));
  FUZZ_CHECK_EQ(split.errorSum, split.errorTotal);
  FUZZ_CHECK_EQ(whole.errorSum, whole.errorTotal);

  using kelp::base64::Base64Path;
  kelp::base64::Base64ForcePath(Base64Path::kPortable);
  Decoded portable = DecodeInPieces(text, len, cuts, ncuts);
  Decoded rules = DecodeInPieces(text, len, cuts, ncuts, kelp::base64::Base64DecodeByCharacter);
  FUZZ_CHECK_EQ(portable.bytes, rules.bytes);
  FUZZ_CHECK_EQ(portable.calls, rules.calls);
  FUZZ_CHECK(SameRecord(portable.end, rules.end));
  FUZZ_CHECK_EQ(portable.errorTotal, rules.errorTotal);
  for (int p = 1; p < kelp::base64::kBase64PathCount; ++p) {
    if (!kelp::base64::Base64ForcePath(static_cast<Base64Path>(p))) continue;
    Decoded vector = DecodeInPieces(text, len, cuts, ncuts);
    FUZZ_CHECK_EQ(vector.bytes, portable.bytes);
    FUZZ_CHECK_EQ(vector.calls, portable.calls);
    FUZZ_CHECK(SameRecord(vector.end, portable.end));
    FUZZ_CHECK_EQ(vector.errorTotal, portable.errorTotal);
  }
  return 0;
}
