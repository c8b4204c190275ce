// The Base64 alphabet of RFC 4648 and the line width of the encoder's text.
#ifndef KELP_BASE64_BASE64_ALPHABET_H
#define KELP_BASE64_BASE64_ALPHABET_H

#include <cstdint>

namespace kelp::base64 {

// A 6-bit value v is written as Base64Alphabet[v].
inline constexpr char Base64Alphabet[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters on a full line of encoder text: 17 groups of 4, then CR LF.
inline constexpr int32_t kLineWidth = 68;
inline constexpr int32_t kGroupsPerLine = kLineWidth / 4;

}  // namespace kelp::base64

#endif  // KELP_BASE64_BASE64_ALPHABET_H
