/*
 * Builds the short, escaped quote of input that a message shows. Both Quote overloads walk the
 * input one code point at a time and stop after kQuoteLength code points. Each code point goes to
 * Append for escaping, and Closed then adds the closing quote, or kEllipsis, the quote and the
 * whole input length when input was left over. The UTF-8 overload reads sequences with Decode and
 * escapes any byte it cannot decode by itself. The UTF-16 overload joins surrogate pairs itself
 * and leaves a lone surrogate for Append.
 */
#include "platform/quote.h"

#include <cstdint>
#include <cstdio>

#include "platform/text.h"

namespace platform {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Appends code point `c` as the quote shows it.
void Append(std::string& out, char32_t c) {
  switch (c) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    default: break;
  }
  char code[16];
  // Control characters other than the three named above, and DEL, become two hex digits.
  if (c < 0x20 || c == 0x7F) {
    std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
    out += code;
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
    out += code;
  } else {
    AppendUtf8(out, c);
  }
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its code point, or 0.
std::size_t Decode(std::string_view s, char32_t& c) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = b(0);
  std::size_t n = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 only code
  // points past 0x10FFFF, so both fall to the refusing branch. Example: C3 A9 gives n = 2 and c =
  // 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) n = 2, c = lead & 0x1F, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, c = lead & 0x0F, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, c = lead & 0x07, min = 0x10000;
  else return 0;
  // Checked before the loop so that a sequence cut short at the end of the input is never read
  // past.
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  // min refuses overlong forms: E0 80 80 builds c = 0, below 0x800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

std::string Closed(std::string out, bool cut, std::size_t length, const char* unit) {
  if (!cut) return out + "\"";
  // length is the whole input's, in the caller's unit, not the count shown.
  return out + std::string(kEllipsis) + "\" (" + std::to_string(length) + " " + unit + ")";
}

}  // namespace

std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  std::size_t shown = 0, i = 0;
  // An undecodable byte counts as one shown character, so a run of bad bytes also stops at
  // kQuoteLength.
  for (; i < utf8.size() && shown < kQuoteLength; ++shown) {
    char32_t c = 0;
    const std::size_t n = Decode(utf8.substr(i), c);
    if (n == 0) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<std::uint8_t>(utf8[i])));
      out += code;
      ++i;
      continue;
    }
    Append(out, c);
    i += n;
  }
  // An input of exactly kQuoteLength characters ends with i at its size and gets no ellipsis.
  return Closed(std::move(out), i < utf8.size(), utf8.size(), "bytes");
}

std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  std::size_t shown = 0, i = 0;
  for (; i < text.size() && shown < kQuoteLength; ++shown, ++i) {
    char32_t c = text[i];
    const bool pair =
        c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; ++i consumes the low half
    // and the loop's own ++i moves past it.
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    Append(out, c);
  }
  return Closed(std::move(out), i < text.size(), text.size(), "characters");
}

}  // namespace platform
