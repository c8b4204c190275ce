// The length code of a match length L (2..65536): with q = L - 1 and
// n = floor(log2 q), n one-bits, a zero-bit, then the low n bits of q, most
// significant first; 2n + 1 <= 31 bits in all.
#ifndef KELP_LZ77_LENGTH_CODE_H
#define KELP_LZ77_LENGTH_CODE_H

#include <bit>
#include <cstdint>

namespace kelp::lz77 {

struct LengthCode {
  uint32_t bits;  // the code in its low `width` bits
  int32_t width;
};

inline LengthCode MakeLengthCode(uint32_t length) {
  const uint32_t q = length - 1;
  const int32_t n = std::bit_width(q) - 1;
  return {((1u << n) - 1) << (n + 1) | (q - (1u << n)), 2 * n + 1};
}

}  // namespace kelp::lz77

#endif  // KELP_LZ77_LENGTH_CODE_H
