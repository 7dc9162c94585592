// The text of a digest: 32 hexadecimal digits, the 16 bytes of the four chaining words A to D,
// each word from its least significant byte up (RFC 1321's byte order). Parsing takes either
// case; writing gives upper case.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "digest/engine.h"

namespace digest {

using DigestBytes = std::array<std::uint8_t, 16>;
inline constexpr std::size_t kDigestTextLength = 32;
// A digest text and its line ending, "\n": the lines the command writes.
inline constexpr std::size_t kDigestLineLength = kDigestTextLength + 1;

// The bytes of the chaining words in the order the text shows them.
DigestBytes DigestBytesOf(const std::array<Word, 4>& words) noexcept;
// The chaining words those bytes are.
std::array<Word, 4> DigestWordsOf(const DigestBytes& bytes) noexcept;
// Exactly 32 hexadecimal digits, either case; nullopt for anything else.
std::optional<DigestBytes> ParseDigestText(std::string_view text) noexcept;
// The 32 upper-case digits of the chaining words, written at text (inline: the command writes one
// for every line).
inline void WriteDigestText(const std::array<Word, 4>& words, std::span<char, kDigestTextLength> text) noexcept;
void WriteDigestText(const DigestBytes& bytes, std::span<char, kDigestTextLength> text) noexcept;
std::string DigestText(const DigestBytes& bytes);
// Compares all 16 bytes whatever the first difference, so the time taken tells nothing about
// where two digests differ.
bool SameDigest(const DigestBytes& a, const DigestBytes& b) noexcept;

namespace detail {

// The 8 digits of a word, its bytes from the least significant up, each byte high digit first: a
// nibble per byte of a 64-bit value, then '0' + n, plus 7 for 'A' to 'F'.
inline void WriteWordText(Word w, char* text) noexcept {
  std::uint64_t t = w;
  t = (t | t << 16) & 0x0000FFFF0000FFFF;
  t = (t | t << 8) & 0x00FF00FF00FF00FF;  // byte k of the word in byte 2k
  const std::uint64_t nibbles = (t >> 4 & 0x000F000F000F000F) | (t & 0x000F000F000F000F) << 8;
  const std::uint64_t letters = (nibbles + 0x0606060606060606) >> 4 & 0x0101010101010101;
  std::uint64_t digits = nibbles + 0x3030303030303030 + letters * 7;
  if constexpr (std::endian::native == std::endian::big) digits = __builtin_bswap64(digits);
  std::memcpy(text, &digits, 8);
}

}  // namespace detail

inline void WriteDigestText(const std::array<Word, 4>& words, std::span<char, kDigestTextLength> text) noexcept {
  for (std::size_t k = 0; k < 4; ++k) detail::WriteWordText(words[k], text.data() + 8 * k);
}

}  // namespace digest
