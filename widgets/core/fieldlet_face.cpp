/*
 * Helpers the FieldletFace template calls from its getters, setters and Event that do not depend
 * on the holder type. They turn the picker's date text into a QDate, carry KeyPress characters to
 * the handlers and back, refuse over-long captions and texts, and size a field from its font.
 */
#include "widgets/core/fieldlet_face.h"

#include <QFontMetrics>

#include <algorithm>
#include <string>

#include "host/form_file.h"
#include "platform/convert.h"
#include "platform/date.h"

namespace desklets::faces {

namespace {
// The longest caption or text: the longest string a saved state holds.
constexpr qsizetype kLongestText = static_cast<qsizetype>(host::kFormFileMaxStringLength);
}  // namespace

QDate DateOf(const platform::BStr& text, const platform::Locale& locale) {
  // The text is parsed as a date in the host's locale into a serial day number, which is then
  // split into year, month and day.
  const double serial = platform::ToDate(platform::Variant::String(text), locale);
  const platform::CivilDate c = platform::CivilFromSerial(serial);
  return QDate(c.year, c.month, c.day);
}

// The text box passes the character as a 16-bit integer; handlers see the UTF-16 code unit.
int TypedKey(const platform::Variant& keyAscii) {
  // Only the low 16 bits count, read as an unsigned code unit: a long of -1 becomes int16 -1 and
  // then 65535.
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(platform::ToLong(keyAscii)));
}

void LeaveKey(platform::Variant& keyAscii, int typed, int key) {
  // When the handlers left the key unchanged, the argument keeps its original value and type.
  if (key == typed) return;
  keyAscii = key >= 0 && key <= 0xFFFF
                 ? platform::Variant::Integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(key)))
                 : platform::Variant::Long(key);
}

bool Fits(const host::qtgui::FaceHolder& holder, std::string_view where, const QString& value) {
  if (value.size() <= kLongestText) return true;
  holder.Report(
      where, platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid property value: longer than " +
                                                                         std::to_string(kLongestText) + " characters"));
  return false;
}

QSize FieldSize(const QFont& font, const QString& caption) {
  const QFontMetrics metrics(font);
  // If 'x' is 7 pixels wide this gives 119, and a caption 150 pixels wide gives 154 instead.
  const int characters = metrics.horizontalAdvance(QLatin1Char('x')) * 17;
  return {std::max(characters, metrics.horizontalAdvance(caption) + 4), metrics.height() + 6};
}

}  // namespace desklets::faces
