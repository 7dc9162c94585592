// UTF-8 and UTF-16 text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

void AppendUtf8(std::string& out, char32_t c);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Error 5 ("Invalid UTF-8 ...") on a malformed sequence.
std::u16string FromUtf8(std::string_view text);

}  // namespace platform
