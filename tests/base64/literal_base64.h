// The Base64 rules one character at a time, as the models that the codec's
// calls are compared with. They share no code and no table with the codec:
// each character's class is worked out from its value.
#ifndef KELP_TESTS_BASE64_LITERAL_BASE64_H
#define KELP_TESTS_BASE64_LITERAL_BASE64_H

#include <cstdint>
#include <string>
#include <vector>

namespace kelp::test {

// The whole text of a stream: RFC 4648 with "=" padding, CR LF after every
// 68 characters except at the very end.
inline std::string LiteralEncode(const std::vector<uint8_t>& data) {
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string plain;
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t n = data.size() - i < 3 ? data.size() - i : 3;
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? data[i + k] : 0u);
    for (size_t k = 0; k < 4; ++k) plain += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  std::string text;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i != 0 && i % 68 == 0) text += "\r\n";
    text += plain[i];
  }
  return text;
}

// The decoder's state machine over one character at a time.
class LiteralDecoder {
 public:
  int32_t phase = 0;
  int32_t padCount = 0;
  uint8_t bits = 0;
  int32_t errorTotal = 0;

  // One call with text: its bytes go to `out`; returns the call's errors.
  int32_t Decode(const std::string& text, std::vector<uint8_t>& out) {
    int32_t errors = 0;
    for (char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      int32_t v;
      if (c >= 'A' && c <= 'Z') {
        v = c - 'A';
      } else if (c >= 'a' && c <= 'z') {
        v = c - 'a' + 26;
      } else if (c >= '0' && c <= '9') {
        v = c - '0' + 52;
      } else if (c == '+') {
        v = 62;
      } else if (c == '/') {
        v = 63;
      } else if (c == '=') {
        ++padCount;
        continue;
      } else if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
        continue;
      } else {
        ++errors;
        continue;
      }
      errors += padCount;
      padCount = 0;
      switch (phase) {
        case 0:
          bits = static_cast<uint8_t>(v << 2);
          phase = 1;
          break;
        case 1:
          out.push_back(static_cast<uint8_t>(bits | v >> 4));
          bits = static_cast<uint8_t>((v & 0x0F) << 4);
          phase = 2;
          break;
        case 2:
          out.push_back(static_cast<uint8_t>(bits | v >> 2));
          bits = static_cast<uint8_t>((v & 0x03) << 6);
          phase = 3;
          break;
        default:
          out.push_back(static_cast<uint8_t>(bits | v));
          phase = 0;
          break;
      }
    }
    errorTotal += errors;
    return errors;
  }

  // The end-of-stream call: returns its errors.
  int32_t End() {
    const int32_t missing[4] = {0, 1, 2, 1};
    int32_t errors = phase == 1 ? padCount + 1 : padCount - missing[phase];
    if (errors < 0) errors = -errors;
    errorTotal += errors;
    return errors;
  }
};

}  // namespace kelp::test

#endif  // KELP_TESTS_BASE64_LITERAL_BASE64_H
