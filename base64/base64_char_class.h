// The decoder's class of every byte value, derived from the alphabet at
// compile time: 0..63 for a data character (its 6-bit value), or one of the
// negative classes below.
#ifndef KELP_BASE64_BASE64_CHAR_CLASS_H
#define KELP_BASE64_BASE64_CHAR_CLASS_H

#include <array>
#include <cstdint>

#include "base64_alphabet.h"

namespace kelp::base64 {

inline constexpr int16_t CharClassWhitespace = -1;  // TAB, LF, CR, space: skipped
inline constexpr int16_t CharClassInvalid = -2;     // counted as an error, dropped
inline constexpr int16_t CharClassPad = -3;         // "=": raises the pad count

namespace detail {

constexpr std::array<int16_t, 256> MakeCharClass() {
  std::array<int16_t, 256> table{};
  for (auto& entry : table) entry = CharClassInvalid;
  for (int v = 0; v < 64; ++v) table[static_cast<uint8_t>(Base64Alphabet[v])] = static_cast<int16_t>(v);
  for (uint8_t ws : {0x09, 0x0A, 0x0D, 0x20}) table[ws] = CharClassWhitespace;
  table['='] = CharClassPad;
  return table;
}

}  // namespace detail

// Looked up by the unsigned value of each input byte.
inline constexpr std::array<int16_t, 256> Base64CharClass = detail::MakeCharClass();

static_assert(Base64CharClass['A'] == 0 && Base64CharClass['a'] == 26 && Base64CharClass['0'] == 52);
static_assert(Base64CharClass['+'] == 62 && Base64CharClass['/'] == 63);
static_assert(Base64CharClass['='] == CharClassPad && Base64CharClass[' '] == CharClassWhitespace);
static_assert(Base64CharClass[0x00] == CharClassInvalid && Base64CharClass[0xFF] == CharClassInvalid);

}  // namespace kelp::base64

#endif  // KELP_BASE64_BASE64_CHAR_CLASS_H
