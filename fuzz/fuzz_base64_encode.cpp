// The Base64 encoder on arbitrary bytes split at arbitrary points: the same
// text as one call, within each call's bound of 2 * len + 6 characters, and
// decoding the text gives the input back with zero errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "fuzz/split_input.h"

namespace {

void EncodePiece(Base64EncodeState& state, const uint8_t* src, size_t len, std::string& text) {
  size_t bound = 2 * len + 6;
  char* dst = static_cast<char*>(std::malloc(bound));
  std::vector<uint8_t> copy(src, src + len);  // exactly len bytes on the heap
  int32_t n = Base64Encode(copy.data(), static_cast<int32_t>(len), dst, &state);
  if (n < 0 || static_cast<size_t>(n) > bound) std::abort();
  text.append(dst, static_cast<size_t>(n));
  std::free(dst);
}

std::string EncodeInPieces(const uint8_t* src, size_t len, const uint8_t* cuts, size_t ncuts) {
  std::string text;
  Base64EncodeState state{};
  kelp::fuzz::ForEachPiece(len, cuts, ncuts,
                           [&](size_t at, size_t piece) { EncodePiece(state, src + at, piece, text); });
  char tail[6];
  int32_t n = Base64Encode(nullptr, 0, tail, &state);
  if (n != 0 && n != 4 && n != 6) std::abort();
  text.append(tail, static_cast<size_t>(n));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelp::fuzz::SplitInput in;
  if (!kelp::fuzz::ParseSplitInput(data, size, &in)) return 0;
  const uint8_t* cuts = in.cuts;
  const uint8_t* src = in.payload;
  const size_t ncuts = in.ncuts, len = in.len;

  std::string whole = EncodeInPieces(src, len, nullptr, 0);
  std::string split = EncodeInPieces(src, len, cuts, ncuts);
  if (whole != split) std::abort();

  size_t groups = (len + 2) / 3;
  size_t expected = len == 0 ? 0 : 4 * groups + 2 * ((groups - 1) / 17);
  if (whole.size() != expected) std::abort();

  Base64DecodeState state{};
  std::vector<uint8_t> back((3 * whole.size() + 3) / 4 + 1);
  int32_t errors = -1, endErrors = -1;
  int32_t n = Base64Decode(whole.data(), static_cast<int32_t>(whole.size()), back.data(), &state, &errors);
  Base64Decode(nullptr, 0, back.data() + n, &state, &endErrors);
  if (static_cast<size_t>(n) != len || errors != 0 || endErrors != 0) std::abort();
  for (size_t i = 0; i < len; ++i) {
    if (back[i] != src[i]) std::abort();
  }
  return 0;
}
