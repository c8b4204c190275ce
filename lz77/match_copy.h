// The copy of a match: dst[i + j] = dst[off + j] for j = 0 .. len-1 in
// increasing j, with dist = i - off >= 1. Where the source runs into the
// bytes being written (dist < len) the last dist bytes repeat.
//
// The copies go in pieces, and give the bytes of the byte-by-byte copy
// because every piece reads only bytes that are final before it: bytes of
// the window, or of this copy at least a piece's width before the ones it
// writes. They are inline loops, not memcpy, which a 32-bit build would
// call in the C runtime. A machine with registers to spare loads every
// piece of a step before storing it; one with few (i686) stores each piece
// before it loads the next, so that one register holds the bytes in flight,
// which the same rule allows.
#ifndef KELP_LZ77_MATCH_COPY_H
#define KELP_LZ77_MATCH_COPY_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/compiler.h"

namespace kelp::lz77 {

// Pieces of N bytes from `from` to `out` at the offsets `at`: all loaded
// first, or each stored before the next is loaded.
template <size_t N, bool kOneInFlight, size_t K>
KELP_ALWAYS_INLINE inline void CopyPieces(uint8_t* out, const uint8_t* from, const size_t (&at)[K]) {
  if constexpr (kOneInFlight) {
    for (size_t k : at) std::memcpy(out + k, from + k, N);
  } else {
    uint8_t v[K][N];
    for (size_t k = 0; k < K; ++k) std::memcpy(v[k], from + at[k], N);
    for (size_t k = 0; k < K; ++k) std::memcpy(out + at[k], v[k], N);
  }
}

// len (2..16) bytes with dist >= 8 or dist >= len: up to 8 bytes, four
// two-byte pieces at offsets that the length clamps (no branch on the
// length), else two eight-byte pieces.
template <bool kOneInFlight>
KELP_ALWAYS_INLINE inline void CopyShort(uint8_t* out, const uint8_t* from, size_t len) {
  if (len <= 8) {
    const size_t last = len - 2;
    const size_t at[4] = {0, last < 2 ? last : 2, last < 4 ? last : 4, last};
    CopyPieces<2, kOneInFlight>(out, from, at);
  } else {
    const size_t at[2] = {0, len - 8};
    CopyPieces<8, kOneInFlight>(out, from, at);
  }
}

// len >= 16 bytes with dist >= 16, or dist >= 8 for one piece in flight:
// two eight-byte pieces a step from the start, the last step ending at len.
template <bool kOneInFlight>
KELP_ALWAYS_INLINE inline void CopyLong(uint8_t* out, const uint8_t* from, size_t len) {
  const size_t last = len - 16;
  for (size_t k = 0; k < last; k += 16) {
    const size_t at[2] = {k, k + 8};
    CopyPieces<8, kOneInFlight>(out, from, at);
  }
  const size_t at[2] = {last, last + 8};
  CopyPieces<8, kOneInFlight>(out, from, at);
}

// A source that runs into the bytes being written closer than CopyLong
// allows. Out of line: the compressor never writes such a match.
KELP_NOINLINE inline void CopyRepeating(uint8_t* out, const uint8_t* from, size_t len, size_t dist) {
  if (dist == 1) {
    std::memset(out, *from, len);
    return;
  }
  // out[0 .. done) continues the period of from[0 .. dist), and done is a
  // multiple of dist, so the next piece is a plain copy from `from`.
  size_t done = 0;
  while (done < len) {
    const size_t piece = std::min(dist + done, len - done);
    std::memcpy(out + done, from, piece);
    done += piece;
  }
}

template <bool kOneInFlight>
KELP_ALWAYS_INLINE inline void CopyMatch(uint8_t* out, const uint8_t* from, size_t len) {
  const auto dist = static_cast<size_t>(out - from);
  constexpr size_t kLongDist = kOneInFlight ? 8 : 16;
  if (dist >= len || dist >= kLongDist) [[likely]] {
    if (len <= 16) {
      CopyShort<kOneInFlight>(out, from, len);
    } else {
      CopyLong<kOneInFlight>(out, from, len);
    }
  } else {
    CopyRepeating(out, from, len, dist);
  }
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_MATCH_COPY_H
