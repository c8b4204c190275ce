// The decoder's table of character pairs, built at compile time: two
// characters, read as one little-endian 16-bit word, give their 12-bit
// value in one lookup, so a group of four is two lookups.
#ifndef KELP_BASE64_BASE64_PAIR_VALUES_H
#define KELP_BASE64_BASE64_PAIR_VALUES_H

#include <array>
#include <cstdint>
#include <cstring>

#include "common/memory_access.h"
#include "base64_alphabet.h"

namespace kelp::base64 {
namespace detail {

// -1 where either character is not data. As a signed value it makes any
// group that holds it negative (see GroupOfPairs), whichever half it is.
inline constexpr int16_t kPairNotData = -1;

// Every word marked first, then the 4096 pairs of data characters: few
// enough steps for any compiler's limit on constant evaluation.
constexpr std::array<int16_t, 65536> MakePairValues() {
  std::array<int16_t, 65536> table{};
  for (int16_t& entry : table) entry = kPairNotData;
  for (int first = 0; first < 64; ++first) {
    for (int second = 0; second < 64; ++second) {
      const int word = static_cast<uint8_t>(Base64Alphabet[first]) | static_cast<uint8_t>(Base64Alphabet[second]) << 8;
      table[word] = static_cast<int16_t>(first << 6 | second);
    }
  }
  return table;
}

}  // namespace detail

// kBase64PairValues[c0 | c1 << 8]: 64 * value(c0) + value(c1), or -1.
inline constexpr std::array<int16_t, 65536> kBase64PairValues = detail::MakePairValues();

static_assert(kBase64PairValues['A' | 'A' << 8] == 0 && kBase64PairValues['/' | '/' << 8] == 4095);
static_assert(kBase64PairValues['T' | 'W' << 8] == (19 << 6 | 22));
static_assert(kBase64PairValues['A' | '=' << 8] == -1 && kBase64PairValues['\r' | 'A' << 8] == -1);

// The value of the two characters at p (any alignment).
inline int32_t PairValue(const uint8_t* p) {
  return kBase64PairValues[LoadLe16(p)];
}

// The 24-bit value of a group from its two pairs, first byte highest;
// negative when any of its four characters is not data.
inline int32_t GroupOfPairs(int32_t high, int32_t low) {
  return static_cast<int32_t>(static_cast<uint32_t>(high) << 12) | low;
}

}  // namespace kelp::base64

#endif  // KELP_BASE64_BASE64_PAIR_VALUES_H
