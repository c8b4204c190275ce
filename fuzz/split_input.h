// How the streaming fuzz targets read their input: one byte n (taken mod
// 16), n cut sizes, then the payload; and the pieces those cuts make.
#ifndef KELP_FUZZ_SPLIT_INPUT_H
#define KELP_FUZZ_SPLIT_INPUT_H

#include <cstddef>
#include <cstdint>

namespace kelp::fuzz {

struct SplitInput {
  const uint8_t* cuts;
  size_t ncuts;
  const uint8_t* payload;
  size_t len;
};

inline bool ParseSplitInput(const uint8_t* data, size_t size, SplitInput* in) {
  if (size == 0) return false;
  size_t ncuts = data[0] % 16;
  if (size < 1 + ncuts) return false;
  *in = {data + 1, ncuts, data + 1 + ncuts, size - 1 - ncuts};
  return true;
}

// Calls piece(offset, size) for consecutive non-empty pieces that cover
// [0, len): one for each cut (its size taken modulo what is left, plus one),
// then one for the rest.
template <typename Piece>
void ForEachPiece(size_t len, const uint8_t* cuts, size_t ncuts, Piece piece) {
  size_t at = 0;
  for (size_t c = 0; c < ncuts && at < len; ++c) {
    size_t size = cuts[c] % (len - at + 1);
    if (size == 0) continue;
    piece(at, size);
    at += size;
  }
  if (at < len) piece(at, len - at);
}

}  // namespace kelp::fuzz

#endif  // KELP_FUZZ_SPLIT_INPUT_H
