#include "host/qtgui/colours.h"

#include <QCoreApplication>
#include <QFont>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace host::qtgui {

namespace {

// System colours (0x80000000 | index) and the palette roles that stand for them.
struct SystemColour {
  std::uint32_t value;
  QPalette::ColorRole role;
};
constexpr std::array<SystemColour, 7> kSystemColours = {{
    {0x80000005, QPalette::Base},       // window background
    {0x80000006, QPalette::Shadow},     // window frame
    {0x80000008, QPalette::Text},       // window text
    {0x8000000D, QPalette::Highlight},  // highlight
    {0x8000000E, QPalette::HighlightedText},
    {0x8000000F, QPalette::Button},      // button face
    {0x80000012, QPalette::ButtonText},  // button text
}};
constexpr std::uint32_t kSystemColourFlag = 0x80000000;

// Fonts kept for sharing; beyond this many the list starts again.
constexpr std::size_t kKeptFonts = 32;

std::vector<std::pair<FontDesc, QFont>>& KeptFonts() {
  static std::vector<std::pair<FontDesc, QFont>> kept;
  return kept;
}
void ForgetFonts() { KeptFonts().clear(); }

}  // namespace

std::optional<QPalette::ColorRole> RoleOf(std::int32_t colour) {
  for (const auto& s : kSystemColours)
    if (s.value == static_cast<std::uint32_t>(colour)) return s.role;
  return std::nullopt;
}

QColor ColorOf(std::int32_t colour, const QPalette& palette) {
  const auto value = static_cast<std::uint32_t>(colour);
  if ((value & kSystemColourFlag) != 0) {
    for (const auto& s : kSystemColours)
      if (s.value == value) return palette.color(s.role);
    return palette.color(QPalette::Window);
  }
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// Fonts of the same description share one QFont, and with it its private data: every field on a
// form has the same few fonts. Kept small, used on the GUI thread only, as QFont is, and let go
// of when the application ends, before Qt's fonts are.
QFont FontFrom(const FontDesc& desc) {
  auto& kept = KeptFonts();
  for (const auto& [d, font] : kept)
    if (d == desc) return font;
  if (kept.empty()) qAddPostRoutine(ForgetFonts);
  if (kept.size() == kKeptFonts) kept.clear();
  QFont font;
  if (!desc.name.empty()) font.setFamilies({QString::fromStdU16String(desc.name)});
  font.setPointSizeF(desc.size);
  font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(desc.weight, 1, 1000)));
  font.setItalic(desc.italic);
  font.setUnderline(desc.underline);
  font.setStrikeOut(desc.strikethrough);
  kept.emplace_back(desc, font);
  return font;
}

std::int32_t ValueOf(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(rgb.blue()) << 16 |
                                   static_cast<std::uint32_t>(rgb.green()) << 8 |
                                   static_cast<std::uint32_t>(rgb.red()));
}

}  // namespace host::qtgui
