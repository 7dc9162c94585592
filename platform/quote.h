// Input quoted in a message. A message may quote what it refuses, but never at length: a bad
// token of a megabyte once made a message of a megabyte, which cost seconds and a gigabyte in the
// event log and the warning box that showed it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Characters of the input that a quote shows at most.
inline constexpr std::size_t kQuoteLength = 32;

// The text in double quotes, as UTF-8. A text longer than kQuoteLength characters shows its first
// ones, an ellipsis, and its whole length: "99999999…" (1048576 bytes). Inside the quotes, control
// characters (NUL among them), double quotes and backslashes are escaped (\x00, \n, \", \\), and
// so is every byte that is not UTF-8 (\xFF) or, in UTF-16, a lone surrogate (\uD800).
std::string Quote(std::string_view utf8);
std::string Quote(std::u16string_view text);  // the length in characters (UTF-16 code units)

}  // namespace platform
