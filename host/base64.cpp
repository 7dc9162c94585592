#include "host/base64.h"

#include <array>

namespace host {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::int8_t kNotInAlphabet = -1;

// The value of each character, kNotInAlphabet for the others.
constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}();

// Padding is one or two "=" ending a text of whole groups of four, after at least two characters.
std::optional<std::string_view> WithoutPadding(std::string_view text) {
  const std::size_t first = text.find(kPad);
  if (first == std::string_view::npos) return text;
  const std::size_t pads = text.size() - first;
  if (text.size() % 4 != 0 || pads > 2 || text.find_first_not_of(kPad, first) != std::string_view::npos)
    return std::nullopt;
  return text.substr(0, first);
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, kPad);
  char* to = out.data();
  const auto put = [&](std::uint32_t group, int characters) {
    for (int k = 0; k < characters; ++k) *to++ = kAlphabet[group >> (18 - 6 * k) & 0x3F];
  };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3)
    put(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2], 4);
  // One or two bytes left: two or three characters, and the padding already in place.
  if (const std::size_t rest = bytes.size() - i; rest > 0)
    put(std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0), static_cast<int>(rest) + 1);
  return out;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
  const std::optional<std::string_view> data = WithoutPadding(text);
  if (!data || data->size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(data->size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int count = 0;  // bits held, fewer than 8 after each byte taken
  for (const char c : *data) {
    const std::int8_t value = kValues[static_cast<unsigned char>(c)];
    if (value == kNotInAlphabet) return std::nullopt;
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFF;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

}  // namespace host
