// The field's members as both its faces (FieldletWidget, the QML Fieldlet) give them, on a holder
// of either toolkit: the same lets and refusals, the same signals from the control's events and the
// site's notices. A face says only how it emits its own signals.
#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string_view>

#include "field/fieldlet.h"
#include "host/qtgui/colours.h"
#include "host/qtgui/face_holder.h"
#include "platform/convert.h"
#include "platform/locale.h"

namespace desklets::faces {

inline constexpr std::int32_t kDataTypeText = 0, kDataTypeDate = 1;
// Not change notices of the control: an open editor closed; Return was typed into the text box.
inline constexpr std::string_view kEditorClosed = "editingFinished";
inline constexpr std::string_view kReturnTyped = "accepted";
inline constexpr char16_t kReturnKey = 13;

// The date the picker gives as text in the host's short-date format.
QDate DateOf(const platform::BStr& text, const platform::Locale& locale);
// What a KeyPress handler left in `key` of the character `typed`, as the text box takes it back: out
// of range it stays a long, which the text box refuses as an overflow.
void LeaveKey(platform::Variant& keyAscii, int typed, int key);
// The character a KeyPress carries, as a UTF-16 code unit.
int TypedKey(const platform::Variant& keyAscii);
// Whether a caption or text fits a saved state; a longer one is refused as the control refuses a
// value: error 380 of `where` through the holder, nothing changed.
bool Fits(const host::qtgui::FaceHolder& holder, std::string_view where, const QString& value);
// A field's preferred size in its font with this caption: as QLineEdit's, seventeen characters
// wide (the caption's width where that is wider), one line and a margin high, so that the
// caption, which sits two pixels down, clears the underline one pixel above the bottom edge.
QSize FieldSize(const QFont& font, const QString& caption);

template <class Holder>
class FieldletFace : public Holder {
 public:
  using Holder::Holder;

  field::Fieldlet& field() const { return this->control().template As<field::Fieldlet>(); }

  QString Caption() const {
    return this->Get(
        "caption", [this] { return QString::fromStdU16String(field().Caption()); }, QString());
  }
  QString Text() const {
    return this->Get(
        "text", [this] { return QString::fromStdU16String(field().Text()); }, QString());
  }
  int FontSize() const {
    return this->Get(
        "fontSize", [this] { return static_cast<int>(field().FontSize()); }, 0);
  }
  bool Locked() const {
    return this->Get(
        "locked", [this] { return field().Locked() != 0; }, false);
  }
  QColor BackColor(const QPalette& palette) const {
    return this->Get(
        "backColor", [&] { return host::qtgui::ColorOf(field().BackColor(), palette); }, QColor());
  }
  bool IsText() const { return field().DataType() == kDataTypeText; }
  // The caption's and the text box's font: the design's, at the field's size.
  QFont Font() const {
    QFont font = host::qtgui::CaptionFont(field().Design());
    if (const int points = FontSize(); points > 0) font.setPointSize(points);
    return font;
  }
  QSize PreferredSize() const { return FieldSize(Font(), Caption()); }
  QDate Date() const {
    return this->Get(
        "date", [this] { return DateOf(field().setDate(), this->site().Locale()); }, QDate());
  }

  // A set to the value the field has changes nothing and notifies nothing, as Qt's setters do: the
  // field's let is not run (a data type set again would clear the caption and text).
  void SetCaption(const QString& caption) {
    if (caption != Caption() && Fits(*this, "setCaption", caption))
      this->Set("setCaption", [&] { field().Caption(caption.toStdU16String()); });
  }
  void SetText(const QString& text) {
    if (text != Text() && Fits(*this, "setText", text))
      this->Set("setText", [&] { field().Text(text.toStdU16String()); });
  }
  void SetFontSize(int points) {
    if (points != FontSize()) this->Set("setFontSize", [&] { field().FontSize(points); });
  }
  void SetLocked(bool locked) {
    if (locked != Locked())
      this->Set("setLocked", [&] { field().Locked(locked ? platform::kTrue : platform::kFalse); });
  }
  // The same colour value, not one that looks the same: a system colour set to the colour it now
  // stands for becomes that fixed colour.
  void SetBackColor(const QColor& color) {
    if (!color.isValid()) {
      this->Report("setBackColor", platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid colour"));
      return;
    }
    const std::int32_t value = host::qtgui::ValueOf(color);
    if (value != this->Get(
                     "backColor", [this] { return field().BackColor(); }, value))
      this->Set("setBackColor", [&] { field().BackColor(value); });
  }
  void SetDataType(bool text) {
    if (text != IsText()) this->Set("setDataType", [&] { field().DataType(text ? kDataTypeText : kDataTypeDate); });
  }
  // An invalid QDate becomes the empty text, which the picker refuses with error 380.
  void SetDate(const QDate& date) {
    if (date.isValid() && date == Date()) return;
    this->Set("setDate", [&] {
      field().setDate(date.toString(Qt::ISODate).toStdU16String());
      // A date field shows its new date at once (the control's setDate leaves the caption alone),
      // so that a form loads as designed whichever of date and dataType comes first.
      if (field().DataType() != kDataTypeText) field().Caption(field().setDate());
    });
  }

  // The property signals come from Watch(), the text's from the text box's change event, which
  // also covers typing.
  QStringList SignalledByEvents() const override { return {QStringLiteral("text")}; }
  // Typing, the calendar, a set or a restore: every change of the date is one notice.
  void DateChanged(std::string_view) override { this->PropertyChanged(field::kKeyDate); }
  void EditorClosed(std::string_view) override { this->PropertyChanged(kEditorClosed); }
  void Notify(std::string_view name) override {
    if (name == kEditorClosed) EditingFinished();
    else if (name == kReturnTyped) ReturnTyped();
  }
  void Event(std::int32_t dispid, host::ByRefArgs args) override {
    switch (dispid) {
      case field::kEventTextChange: TextChanged(Text()); break;
      case field::kEventDoubleClick: DoubleClicked(); break;
      case field::kEventKeyPress: {
        const int typed = TypedKey(*args[0]);
        const int left = KeyPress(typed);
        LeaveKey(*args[0], typed, left);
        if (left == kReturnKey) this->PropertyChanged(kReturnTyped);
        break;
      }
      case field::kEventKeyUp: KeyUp(platform::ToLong(*args[0]), platform::ToLong(*args[1])); break;
      default: break;
    }
  }

 protected:
  // The face's own signals.
  virtual void TextChanged(const QString& text) = 0;
  virtual void DoubleClicked() = 0;
  virtual int KeyPress(int typed) = 0;  // the key the handlers left
  virtual void KeyUp(int keyCode, int shift) = 0;
  virtual void EditingFinished() = 0;
  // Return typed into the text box and left by the KeyPress handlers; nothing unless a face says.
  virtual void ReturnTyped() {}
};

}  // namespace desklets::faces
