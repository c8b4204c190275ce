// The Base64 decoder on arbitrary text split at arbitrary points: the pieces,
// and one character a call, give the same bytes, error total and final
// record as one call, and no call
// writes past its bound of ceil(3 * len / 4) bytes (each call gets a heap
// buffer of exactly that size, so AddressSanitizer sees any overrun).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base64/base64.h"

namespace {

struct Decoded {
  std::vector<uint8_t> bytes;
  int32_t errorTotal = 0;
  int32_t errorSum = 0;
  Base64DecodeState end{};  // the record after the end-of-stream call
};

void DecodePiece(Base64DecodeState& state, const char* text, size_t len, Decoded& out) {
  size_t bound = (3 * len + 3) / 4;
  uint8_t* dst = static_cast<uint8_t*>(std::malloc(bound ? bound : 1));
  int32_t errors = -1;
  int32_t n = Base64Decode(text, static_cast<int32_t>(len), dst, &state, &errors);
  if (n < 0 || static_cast<size_t>(n) > bound || errors < 0) std::abort();
  out.bytes.insert(out.bytes.end(), dst, dst + n);
  out.errorSum += errors;
  std::free(dst);
}

Decoded DecodeInPieces(const char* text, size_t len, const uint8_t* cuts, size_t ncuts) {
  Decoded out;
  Base64DecodeState state{};
  size_t at = 0;
  for (size_t c = 0; c < ncuts && at < len; ++c) {
    size_t piece = cuts[c] % (len - at + 1);
    if (piece == 0) continue;
    // Exactly `piece` bytes on the heap, so a read past the piece is seen.
    std::vector<char> copy(text + at, text + at + piece);
    DecodePiece(state, copy.data(), piece, out);
    at += piece;
  }
  if (at < len) {
    std::vector<char> copy(text + at, text + len);
    DecodePiece(state, copy.data(), len - at, out);
  }
  int32_t endErrors = -1;
  uint8_t none[1];
  if (Base64Decode(nullptr, 0, none, &state, &endErrors) != 0 || endErrors < 0) std::abort();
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
  // The first byte says how many cut points follow; the rest is the text.
  if (size == 0) return 0;
  size_t ncuts = data[0] % 16;
  if (size < 1 + ncuts) return 0;
  const uint8_t* cuts = data + 1;
  const char* text = reinterpret_cast<const char*>(data + 1 + ncuts);
  size_t len = size - 1 - ncuts;

  Decoded whole = DecodeInPieces(text, len, nullptr, 0);
  Decoded split = DecodeInPieces(text, len, cuts, ncuts);
  // One character a call never takes the many-character fast path.
  std::vector<uint8_t> ones(len, 1);
  Decoded single = DecodeInPieces(text, len, ones.data(), ones.size());
  for (const Decoded* d : {&split, &single}) {
    if (whole.bytes != d->bytes || whole.errorTotal != d->errorTotal) std::abort();
    if (!SameRecord(whole.end, d->end)) std::abort();
    if (d->errorSum != d->errorTotal) std::abort();
  }
  if (whole.errorSum != whole.errorTotal) std::abort();
  return 0;
}
