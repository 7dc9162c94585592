/*
 * Converts between UTF-16 and UTF-8. ToUtf8 walks code units, joins valid surrogate pairs into one
 * code point, replaces every unpaired surrogate with U+FFFD, and encodes each code point through
 * AppendUtf8. FromUtf8 reads a lead byte to learn the sequence length. It then checks each
 * continuation byte, the shortest form, the U+10FFFF limit and surrogates, raising kInvalidCall at
 * the lead byte's zero-based offset. Code points above U+FFFF are split back into surrogate pairs.
 */
#include "platform/text.h"

#include <cstdint>

#include "platform/error.h"

namespace platform {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Marked noreturn, so FromUtf8's error branches need not set length or c before falling through.
// Message shape: "Invalid UTF-8 at byte 3: overlong encoding".
[[noreturn]] void RaiseBadUtf8(std::size_t offset, const char* what) {
  Raise(kInvalidCall, "Invalid UTF-8 at byte " + std::to_string(offset) + ": " + what);
}

}  // namespace

// Picks the shortest form from the value's range. For example, 0x7FF becomes C0|0x1F and 80|0x3F,
// that is DF BF; 0x10000 becomes F0 90 80 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // Each code unit yields at least one byte, so the reserve is a lower bound.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // For D83D followed by DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i then skips
      // the low unit already consumed.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  // Each byte yields at most one code unit, so the output never outgrows this reserve.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Cast to an unsigned byte first, because char may be signed and the range tests below assume
    // 0 to 255.
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    std::size_t length;
    char32_t c;
    // C2 is the lowest two-byte lead; C0 and C1 could only encode values below 0x80, so they are
    // rejected below as overlong, and no two-byte result needs checking for it later.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07u;
    } else if (lead == 0xC0 || lead == 0xC1) {
      RaiseBadUtf8(i, "overlong encoding");
    } else if (lead >= 0x80 && lead <= 0xBF) {
      RaiseBadUtf8(i, "unexpected continuation byte");
    } else if (lead >= 0xF5 && lead <= 0xF7) {
      RaiseBadUtf8(i, "code point beyond U+10FFFF");
    } else {
      RaiseBadUtf8(i, "byte that never occurs in UTF-8");
    }
    // Checks the remaining length before reading continuation bytes. For example, with
    // "ab\xE6\x97" and i = 2, only 2 bytes remain of 3.
    if (text.size() - i < length) RaiseBadUtf8(i, "truncated sequence");
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      // A byte that is not of the form 10xxxxxx ends the sequence early, so it is reported at the
      // lead byte as truncated, not as a stray byte.
      if ((next & 0xC0) != 0x80) RaiseBadUtf8(i, "truncated sequence");
      c = (c << 6) | (next & 0x3Fu);
    }
    // E0 80 AF decodes to 0x2F, below 0x800, and F0 8F BF BF decodes to 0xFFFF, below 0x10000;
    // both are overlong.
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000)) {
      RaiseBadUtf8(i, "overlong encoding");
    }
    // F4 is a valid lead, but F4 90 80 80 decodes to 0x110000.
    if (c > 0x10FFFF) RaiseBadUtf8(i, "code point beyond U+10FFFF");
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) RaiseBadUtf8(i, "encoded surrogate");
    if (c >= 0x10000) {
      c -= 0x10000;
      // For 0x1F600: minus 0x10000 leaves 0xF600; the top ten bits 0x3D give D83D, and the low ten
      // bits 0x200 give DE00.
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

}  // namespace platform
