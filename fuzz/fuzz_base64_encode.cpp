// The Base64 encoder on arbitrary bytes split at arbitrary points: the same
// text as one call, within each call's bound of 2 * len + 6 characters, and
// decoding the text gives the input back with zero errors. Every vector path
// writes, call by call, the text and the record of the portable path, from
// a zeroed record and from one taken from the input (any line position and
// held-over bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "base64/base64_path.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/split_input.h"

namespace {

void EncodePiece(Base64EncodeState& state, const uint8_t* src, size_t len, std::string& text) {
  size_t bound = 2 * len + 6;
  char* dst = static_cast<char*>(std::malloc(bound));
  std::vector<uint8_t> copy(src, src + len);  // exactly len bytes on the heap
  int32_t n = Base64Encode(copy.data(), static_cast<int32_t>(len), dst, &state);
  FUZZ_CHECK_LE(0, n);
  FUZZ_CHECK_LE(n, bound);
  text.append(dst, static_cast<size_t>(n));
  std::free(dst);
}

// With `trace`, each call's text is followed by the record after it.
std::string EncodeInPieces(const uint8_t* src, size_t len, const uint8_t* cuts, size_t ncuts,
                           Base64EncodeState state = {}, bool trace = false) {
  std::string text;
  kelp::fuzz::ForEachPiece(len, cuts, ncuts, [&](size_t at, size_t piece) {
    EncodePiece(state, src + at, piece, text);
    if (trace) text.append(reinterpret_cast<const char*>(&state), sizeof state);
  });
  char tail[6];
  int32_t n = Base64Encode(nullptr, 0, tail, &state);
  FUZZ_CHECK(n == 0 || n == 4 || n == 6);
  text.append(tail, static_cast<size_t>(n));
  if (trace) text.append(reinterpret_cast<const char*>(&state), sizeof state);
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
  FUZZ_CHECK_EQ(whole, split);

  size_t groups = (len + 2) / 3;
  size_t expected = len == 0 ? 0 : 4 * groups + 2 * ((groups - 1) / 17);
  FUZZ_CHECK_EQ(whole.size(), expected);

  Base64DecodeState state{};
  std::vector<uint8_t> back((3 * whole.size() + 3) / 4 + 1);
  int32_t errors = -1, endErrors = -1;
  int32_t n = Base64Decode(whole.data(), static_cast<int32_t>(whole.size()), back.data(), &state, &errors);
  Base64Decode(nullptr, 0, back.data() + n, &state, &endErrors);
  FUZZ_CHECK_EQ(n, len);
  FUZZ_CHECK_EQ(errors, 0);
  FUZZ_CHECK_EQ(endErrors, 0);
  FUZZ_CHECK_EQ(std::span(back.data(), len), std::span(src, len));

  // A starting record from the first payload bytes: a line position that
  // is a multiple of 4 (or, rarely, one that never reaches 68), and 0-2
  // held-over bytes.
  Base64EncodeState start{};
  if (len >= 3) {
    start.nLineLen = static_cast<int16_t>(src[0] % 32 == 0 ? 2 : 4 * (src[0] % 18));
    start.nPending = static_cast<int16_t>(src[1] % 3);
    start.chPending[0] = src[2];
    start.chPending[1] = src[1];
  }
  using kelp::base64::Base64Path;
  for (const Base64EncodeState& from : {Base64EncodeState{}, start}) {
    kelp::base64::Base64ForcePath(Base64Path::kPortable);
    std::string portable = EncodeInPieces(src, len, cuts, ncuts, from, true);
    for (int p = 1; p < kelp::base64::kBase64PathCount; ++p) {
      if (!kelp::base64::Base64ForcePath(static_cast<Base64Path>(p))) continue;
      FUZZ_CHECK_EQ(EncodeInPieces(src, len, cuts, ncuts, from, true), portable);
    }
  }
  return 0;
}
