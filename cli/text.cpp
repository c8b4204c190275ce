/*
 * Turns untrusted words into message text and reads strict decimal numbers. The quoting functions
 * share one byte-by-byte escaper, cut the input at a limit and mark the cut with "..."; they
 * differ in the limit and in how they treat a single quote.
 */
#include "cli/text.h"

namespace kelp::cli {

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  static const char* digits = "0123456789abcdef";
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\\': out += "\\\\"; return;
    case '\'': out += "\\'"; return;
    default: break;
  }
  if (c >= 0x20 && c < 0x7f) {
    out += static_cast<char>(c);
    return;
  }
  // Two hex digits, high half first: byte 0x1b becomes \x1b.
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 15];
}

}  // namespace

std::string Printable(std::string_view text, size_t limit) {
  std::string out;
  // The limit counts input bytes before escaping, so 40 control bytes can print as 160 characters.
  const size_t n = text.size() <= limit ? text.size() : limit;
  for (size_t i = 0; i < n; ++i) AppendEscaped(out, static_cast<unsigned char>(text[i]));
  if (n < text.size()) out += "...";
  return out;
}

std::string Quoted(std::string_view text, size_t limit) {
  std::string out(1, '\'');
  out += Printable(text, limit);
  out += '\'';
  return out;
}

std::string Shown(std::string_view name) {
  // Quotes inside a file name are ordinary; only control bytes and
  // non-ASCII bytes are escaped, and the backslash to keep it readable back.
  std::string out;
  const size_t limit = 200;
  const size_t n = name.size() <= limit ? name.size() : limit;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '\'') {
      out += '\'';
    } else {
      AppendEscaped(out, c);
    }
  }
  if (n < name.size()) out += "...";
  return out;
}

std::optional<long> ParseDecimal(std::string_view text, long max) {
  // Eighteen digits stay below 10^18, so `value` cannot overflow a 64-bit long before the
  // comparison with `max`. Longer text is refused even if it is all leading zeros.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

std::string Count(long long n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

}  // namespace kelp::cli
