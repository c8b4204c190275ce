// Text for the kelp tool's messages: arguments quoted safely, numbers read
// strictly, counts with their noun.
#ifndef KELP_CLI_TEXT_H
#define KELP_CLI_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelp::cli {

// `text` in single quotes for a message: at most `limit` characters of it
// (then "..."), with every byte that is not printable ASCII, and the quote
// and backslash, written as an escape. A 100,000-character argument or a
// control byte never reaches the terminal as it stands.
std::string Quoted(std::string_view text, size_t limit = 40);

// Like Quoted, without the quotes.
std::string Printable(std::string_view text, size_t limit);

// A file name for a message: like Quoted, but without quotes and with a
// longer limit, since the name is what the user looks for.
std::string Shown(std::string_view name);

// A whole decimal number from 0 to `max`, digits only (no sign, no base
// prefix, no spaces); nothing otherwise. Leading zeros are decimal.
std::optional<long> ParseDecimal(std::string_view text, long max);

// "1 byte", "2 bytes".
std::string Count(long long n, std::string_view noun);

}  // namespace kelp::cli

#endif  // KELP_CLI_TEXT_H
