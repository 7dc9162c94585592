#include "qml/fieldlet_item.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>

#include <utility>

#include "field/fieldlet.h"
#include "host/form_file.h"
#include "host/qtgui/colours.h"
#include "host/quick/date_picker.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "qml/holder.h"

namespace desklets::quick {

namespace {
constexpr std::int32_t kDataTypeText = 0, kDataTypeDate = 1;
// The longest caption or text: the longest string a saved state holds.
constexpr qsizetype kLongestText = static_cast<qsizetype>(host::kFormFileMaxStringLength);

QString Q(const platform::BStr& s) { return QString::fromStdU16String(s); }
platform::BStr B(const QString& s) { return s.toStdU16String(); }

std::int32_t ValueFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(rgb.blue()) << 16 |
                                   static_cast<std::uint32_t>(rgb.green()) << 8 |
                                   static_cast<std::uint32_t>(rgb.red()));
}
}  // namespace

class FieldletItem::Private : public ItemHolder {
 public:
  explicit Private(FieldletItem& item)
      : ItemHolder(item, "Fieldlet", [] { return std::make_shared<field::Fieldlet>(); }), q(item) {
    picker().onDateChanged = [this] { PropertyChanged(field::kKeyDate); };
  }

  field::Fieldlet& field() const { return control().As<field::Fieldlet>(); }
  host::quick::QuickDatePicker& picker() const {
    return control().Named<host::quick::QuickDatePicker>(field::kDatePickerName);
  }

  // The picker's date comes as text in the host's short-date format.
  QDate Date() const {
    const double serial = platform::ToDate(platform::Variant::String(field().setDate()), quickHost().locale);
    const platform::CivilDate c = platform::CivilFromSerial(serial);
    return QDate(c.year, c.month, c.day);
  }

  QStringList SignalledByEvents() const override { return {QStringLiteral("text")}; }

  // Whether an editor is open: the text box or the picker is shown.
  bool Editing() const {
    return control().Named<host::Constituent>(field::kTextBoxName).visible ||
           control().Named<host::Constituent>(field::kDatePickerName).visible;
  }
  // After each event of a constituent: an editor that was open and is no longer has closed.
  void Handled() override {
    const QPointer<FieldletItem> alive(&q);
    ItemHolder::Handled();
    if (!alive) return;
    const bool editing = Editing();
    if (std::exchange(editing_, editing) && !editing) emit q.editingFinished();
  }
  bool editing_ = false;

  void Event(std::int32_t dispid, host::ByRefArgs args) override {
    switch (dispid) {
      case field::kEventTextChange: emit q.textChanged(q.text()); break;
      case field::kEventDoubleClick: emit q.doubleClicked(); break;
      case field::kEventKeyPress: KeyPress(*args[0]); break;
      case field::kEventKeyUp: emit q.keyUp(platform::ToLong(*args[0]), platform::ToLong(*args[1])); break;
      default: break;
    }
  }

  void KeyPress(platform::Variant& keyAscii) {
    const int typed = static_cast<std::uint16_t>(static_cast<std::int16_t>(platform::ToLong(keyAscii)));
    FieldletKeyEvent event(typed);
    emit q.keyPress(&event);
    const int key = event.key();
    if (key == typed) return;
    // Out of range it stays a long, which the text box refuses as an overflow.
    keyAscii = key >= 0 && key <= 0xFFFF
                   ? platform::Variant::Integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(key)))
                   : platform::Variant::Long(key);
  }

  bool Fits(std::string_view where, const QString& value) const {
    if (value.size() <= kLongestText) return true;
    Report(where,
           platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid property value: longer than " +
                                                                       std::to_string(kLongestText) + " characters"));
    return false;
  }

  FieldletItem& q;
};

FieldletItem::FieldletItem(QQuickItem* parent) : QQuickItem(parent), d(std::make_unique<Private>(*this)) {
  setActiveFocusOnTab(true);
  // As QLineEdit's: seventeen characters wide, one line and a margin high.
  const QFontMetrics metrics(QGuiApplication::font());
  setImplicitSize(metrics.horizontalAdvance(QLatin1Char('x')) * 17, metrics.height() + 6);
  d->Watch();
}

FieldletItem::~FieldletItem() = default;

QString FieldletItem::caption() const {
  return d->Get(
      "caption", [this] { return Q(d->field().Caption()); }, QString());
}
QString FieldletItem::text() const {
  return d->Get(
      "text", [this] { return Q(d->field().Text()); }, QString());
}
int FieldletItem::fontSize() const {
  return d->Get(
      "fontSize", [this] { return static_cast<int>(d->field().FontSize()); }, 0);
}
bool FieldletItem::isLocked() const {
  return d->Get(
      "locked", [this] { return d->field().Locked() != 0; }, false);
}
QColor FieldletItem::backColor() const {
  return d->Get(
      "backColor", [this] { return host::qtgui::ColorOf(d->field().BackColor(), QGuiApplication::palette()); },
      QColor());
}
FieldletItem::DataType FieldletItem::dataType() const { return d->field().DataType() == kDataTypeText ? Text : Date; }
QDate FieldletItem::date() const {
  return d->Get(
      "date", [this] { return d->Date(); }, QDate());
}

void FieldletItem::setCaption(const QString& caption) {
  if (!d->Fits("setCaption", caption)) return;
  d->Set("setCaption", [&] { d->field().Caption(B(caption)); });
}
void FieldletItem::setText(const QString& text) {
  if (!d->Fits("setText", text)) return;
  d->Set("setText", [&] { d->field().Text(B(text)); });
}
void FieldletItem::setFontSize(int points) {
  d->Set("setFontSize", [&] { d->field().FontSize(points); });
}
void FieldletItem::setLocked(bool locked) {
  d->Set("setLocked", [&] { d->field().Locked(locked ? platform::kTrue : platform::kFalse); });
}
void FieldletItem::setBackColor(const QColor& color) {
  if (!color.isValid()) {
    d->Report("setBackColor", platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid colour"));
    return;
  }
  d->Set("setBackColor", [&] { d->field().BackColor(ValueFromColor(color)); });
}
void FieldletItem::setDataType(DataType type) {
  d->Set("setDataType", [&] { d->field().DataType(type == Text ? kDataTypeText : kDataTypeDate); });
}
void FieldletItem::setDate(const QDate& date) {
  d->Set("setDate", [&] {
    d->field().setDate(B(date.toString(Qt::ISODate)));
    if (d->field().DataType() != kDataTypeText) d->field().Caption(d->field().setDate());
  });
}

QString FieldletItem::saveState() const { return d->Save(); }
bool FieldletItem::restoreState(const QString& state) { return d->Restore(state); }

void FieldletItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  d->Fit();
}

// The focus arriving at the field is the control's GotFocus: it opens an editor.
void FieldletItem::focusInEvent(QFocusEvent* event) {
  QQuickItem::focusInEvent(event);
  QCoreApplication::sendEvent(&d->control(), event);
}

}  // namespace desklets::quick
