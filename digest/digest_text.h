// The text of a digest: 32 hexadecimal digits, the 16 bytes of the four chaining words A to D,
// each word from its least significant byte up (RFC 1321's byte order). Parsing takes either
// case; writing gives upper case.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "digest/engine.h"

namespace digest {

using DigestBytes = std::array<std::uint8_t, 16>;
inline constexpr std::size_t kDigestTextLength = 32;

// The bytes of the chaining words in the order the text shows them.
DigestBytes DigestBytesOf(const std::array<Word, 4>& words) noexcept;
// The chaining words those bytes are.
std::array<Word, 4> DigestWordsOf(const DigestBytes& bytes) noexcept;
// Exactly 32 hexadecimal digits, either case; nullopt for anything else.
std::optional<DigestBytes> ParseDigestText(std::string_view text) noexcept;
// The 32 upper-case digits of the chaining words, written at text.
void WriteDigestText(const std::array<Word, 4>& words, std::span<char, kDigestTextLength> text) noexcept;
void WriteDigestText(const DigestBytes& bytes, std::span<char, kDigestTextLength> text) noexcept;
std::string DigestText(const DigestBytes& bytes);
// Compares all 16 bytes whatever the first difference, so the time taken tells nothing about
// where two digests differ.
bool SameDigest(const DigestBytes& a, const DigestBytes& b) noexcept;

}  // namespace digest
