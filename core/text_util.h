#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text conventions shared by the screens, the protocol and the log. All texts are UTF-8.

// Removes white space (the Unicode set of u_isspace, CR and U+3000 among them) from both ends.
// Invalid UTF-8 at an end is kept as it is.
std::string strip_text(std::string_view text);

// Reads a whole number: surrounding white space, an optional '+' or '-', decimal digits of any
// script, leading zeros and single underscores between digits. Anything else gives nothing.
// A value past the range of long long is clamped to its nearest end: it is a number, only too
// large for any port or coordinate.
std::optional<long long> parse_whole_number(std::string_view text);

// The shortest decimal form that reads back as the same double, positional, with ".0"
// appended when there is no fractional part: 84.0, 480.00000000000006.
std::string format_double(double value);

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Removes the last code point of a valid UTF-8 text, if any.
void pop_last_code_point(std::string& text);
