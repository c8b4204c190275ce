// Bytes written as hex in test fixtures, and bytes shown as hex in failure
// messages. Plain C++, so that the Windows host programs share it.
#ifndef KELP_TESTS_COMMON_HEX_H
#define KELP_TESTS_COMMON_HEX_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::test {

// Pairs of hex digits in either case, spaces between bytes allowed
// ("30 98 8c", "30988C"); "XX*N" stands for N bytes XX ("00*51"). Anything
// else (an odd digit, a stray character, a missing count) throws, so that a
// mistyped fixture fails its test instead of quietly testing other bytes.
inline std::vector<uint8_t> FromHex(std::string_view hex) {
  auto refuse = [hex] { throw std::invalid_argument("not hex bytes: \"" + std::string(hex) + "\""); };
  auto digit = [&](size_t at) {
    const char c = at < hex.size() ? hex[at] : '\0';
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    refuse();
    return 0;
  };
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < hex.size()) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    const auto byte = static_cast<uint8_t>(digit(i) * 16 + digit(i + 1));
    i += 2;
    size_t count = 1;
    if (i < hex.size() && hex[i] == '*') {
      const size_t from = ++i;
      while (i < hex.size() && hex[i] >= '0' && hex[i] <= '9') ++i;
      if (i == from) refuse();
      count = std::stoul(std::string(hex.substr(from, i - from)));
    }
    out.insert(out.end(), count, byte);
  }
  return out;
}

// "30 98 8C": upper case, one space between bytes.
inline std::string ToHex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}
inline std::string ToHex(const std::vector<uint8_t>& v) { return ToHex(v.data(), v.size()); }

}  // namespace kelp::test

#endif  // KELP_TESTS_COMMON_HEX_H
