/*
 * Converts a digest between its four chaining words, its 16 bytes and its 32-digit hexadecimal
 * text, and compares two digests. Writing text from bytes goes back through the words to the
 * inline word writer.
 */
#include "digest/digest_text.h"

namespace digest {

namespace {

// Gives the value of one hex digit in either case, or -1 so that the parser can refuse the text.
int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

DigestBytes DigestBytesOf(const std::array<Word, 4>& words) noexcept {
  DigestBytes bytes;
  // Byte i is bits 8 * (i % 4) of word i / 4, so a first word of 0x12345678 gives the bytes 78 56
  // 34 12.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return bytes;
}

std::array<Word, 4> DigestWordsOf(const DigestBytes& bytes) noexcept {
  std::array<Word, 4> words{};
  for (std::size_t i = 0; i < bytes.size(); ++i) words[i / 4] |= Word{bytes[i]} << (8 * (i % 4));
  return words;
}

std::optional<DigestBytes> ParseDigestText(std::string_view text) noexcept {
  // The length is checked before any digit is read, so 2 * i + 1 stays inside the text.
  if (text.size() != kDigestTextLength) return std::nullopt;
  DigestBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The even-indexed digit is the high nibble: "A1" gives 0xA1.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

void WriteDigestText(const DigestBytes& bytes, std::span<char, kDigestTextLength> text) noexcept {
  WriteDigestText(DigestWordsOf(bytes), text);
}

std::string DigestText(const DigestBytes& bytes) {
  std::string text(kDigestTextLength, '\0');
  WriteDigestText(bytes, std::span<char, kDigestTextLength>(text.data(), kDigestTextLength));
  return text;
}

bool SameDigest(const DigestBytes& a, const DigestBytes& b) noexcept {
  // volatile keeps the compiler from leaving the loop at the first difference.
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
  return difference == 0;
}

}  // namespace digest
