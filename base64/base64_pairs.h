// The encoder's table of character pairs, built at compile time: one
// lookup writes two characters.
#ifndef KELP_BASE64_BASE64_PAIRS_H
#define KELP_BASE64_BASE64_PAIRS_H

#include <array>
#include <cstdint>

#include "base64_alphabet.h"

namespace kelp::base64 {
namespace detail {

constexpr std::array<uint16_t, 4096> MakePairs() {
  std::array<uint16_t, 4096> pairs{};
  for (int x = 0; x < 4096; ++x) {
    pairs[x] = static_cast<uint16_t>(static_cast<uint8_t>(Base64Alphabet[x >> 6]) |
                                     (static_cast<uint8_t>(Base64Alphabet[x & 0x3F]) << 8));
  }
  return pairs;
}

}  // namespace detail

// kBase64Pairs[x]: the two characters of the 12-bit value x, the first in
// the low byte.
inline constexpr std::array<uint16_t, 4096> kBase64Pairs = detail::MakePairs();

static_assert(kBase64Pairs[0] == ('A' | ('A' << 8)) && kBase64Pairs[4095] == ('/' | ('/' << 8)));

}  // namespace kelp::base64

#endif  // KELP_BASE64_BASE64_PAIRS_H
