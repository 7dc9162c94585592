// Base64 (RFC 4648, section 4: the standard alphabet, "=" padding), as form files write bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Padded to a multiple of four characters; no line breaks.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// The bytes, or nothing when `text` is not base64. Accepted as form files have always been read:
//   - padding may be left out ("AQ" reads as "AQ=="), but padding that is there is whole: one or
//     two "=" at the very end of a text whose length is a multiple of four;
//   - bits left over after the last whole byte are dropped ("AR==" reads as "AQ==");
//   - a lone character after the last group of four holds less than a byte and is refused;
//   - any character outside the alphabet is refused, blanks and line breaks among them.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace host
