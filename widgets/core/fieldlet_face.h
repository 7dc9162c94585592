// The field's members as both its faces (FieldletWidget, the QML Fieldlet) give them, on a holder
// of either toolkit: the same lets and refusals, the same signals from the control's events and the
// site's notices. A face says only how it emits its own signals.
#pragma once

#include <QColor>
#include <QDate>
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
// Not a change notice of the control: an open editor closed.
inline constexpr std::string_view kEditorClosed = "editingFinished";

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
  QDate Date() const {
    return this->Get(
        "date", [this] { return DateOf(field().setDate(), this->site().Locale()); }, QDate());
  }

  void SetCaption(const QString& caption) {
    if (Fits(*this, "setCaption", caption)) this->Set("setCaption", [&] { field().Caption(caption.toStdU16String()); });
  }
  void SetText(const QString& text) {
    if (Fits(*this, "setText", text)) this->Set("setText", [&] { field().Text(text.toStdU16String()); });
  }
  void SetFontSize(int points) {
    this->Set("setFontSize", [&] { field().FontSize(points); });
  }
  void SetLocked(bool locked) {
    this->Set("setLocked", [&] { field().Locked(locked ? platform::kTrue : platform::kFalse); });
  }
  void SetBackColor(const QColor& color) {
    if (!color.isValid()) {
      this->Report("setBackColor", platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid colour"));
      return;
    }
    this->Set("setBackColor", [&] { field().BackColor(host::qtgui::ValueOf(color)); });
  }
  void SetDataType(bool text) {
    this->Set("setDataType", [&] { field().DataType(text ? kDataTypeText : kDataTypeDate); });
  }
  // An invalid QDate becomes the empty text, which the picker refuses with error 380.
  void SetDate(const QDate& date) {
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
  }
  void Event(std::int32_t dispid, host::ByRefArgs args) override {
    switch (dispid) {
      case field::kEventTextChange: TextChanged(Text()); break;
      case field::kEventDoubleClick: DoubleClicked(); break;
      case field::kEventKeyPress: {
        const int typed = TypedKey(*args[0]);
        LeaveKey(*args[0], typed, KeyPress(typed));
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
};

}  // namespace desklets::faces
