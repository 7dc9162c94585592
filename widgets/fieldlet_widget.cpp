#include <QResizeEvent>

#include "field/fieldlet.h"
#include "host/form_file.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "widgets/holder.h"

namespace desklets {

namespace {
constexpr QSize kSmallest(40, 16);
constexpr std::int32_t kDataTypeText = 0, kDataTypeDate = 1;
// The longest caption or text: the longest string a saved state holds.
constexpr qsizetype kLongestText = static_cast<qsizetype>(host::kFormFileMaxStringLength);
// Not a change notice of the control: an open editor closed.
constexpr std::string_view kEditorClosed = "editingFinished";

QString Q(const platform::BStr& s) { return QString::fromStdU16String(s); }
platform::BStr B(const QString& s) { return s.toStdU16String(); }
}  // namespace

class DESKLETS_NO_EXPORT FieldletWidget::Private : public ControlHolder {
 public:
  Private(FieldletWidget& widget, Host& host)
      : ControlHolder(host, widget, "Fieldlet", [] { return std::make_shared<field::Fieldlet>(); }), q(widget) {}

  // Typing, the calendar, a set or a restore: every change of the date is one notice.
  void DateChanged(std::string_view) override { PropertyChanged(field::kKeyDate); }
  void EditorClosed(std::string_view) override { PropertyChanged(kEditorClosed); }

  field::Fieldlet& field() const { return control().As<field::Fieldlet>(); }
  const QWidget& textBox() const { return *control().widgetOf(field::kTextBoxName); }

  // The picker's date comes as text in the host's short-date format.
  QDate Date() const {
    const double serial = platform::ToDate(platform::Variant::String(field().setDate()), qtHost().locale);
    const platform::CivilDate c = platform::CivilFromSerial(serial);
    return QDate(c.year, c.month, c.day);
  }

  // The property signals come from Watch(), textChanged from the text box's change event, which
  // also covers typing.
  QStringList SignalledByEvents() const override { return {QStringLiteral("text")}; }
  void Notify(std::string_view name) override {
    if (name == kEditorClosed) emit q.editingFinished();
  }

  void Event(std::int32_t dispid, host::ByRefArgs args) override {
    switch (dispid) {
      case field::kEventTextChange: emit q.textChanged(q.text()); break;
      case field::kEventDoubleClick: emit q.doubleClicked(); break;
      case field::kEventKeyPress: KeyPress(*args[0]); break;
      case field::kEventKeyUp: emit q.keyUp(platform::ToLong(*args[0]), platform::ToLong(*args[1])); break;
      default: break;
    }
  }

  // The text box passes the character as a 16-bit integer; handlers see the UTF-16 code unit.
  void KeyPress(platform::Variant& keyAscii) {
    const int typed = static_cast<std::uint16_t>(static_cast<std::int16_t>(platform::ToLong(keyAscii)));
    int key = typed;
    emit q.keyPress(key);
    if (key == typed) return;
    // Out of range it stays a long, which the text box refuses as an overflow.
    keyAscii = key >= 0 && key <= 0xFFFF
                   ? platform::Variant::Integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(key)))
                   : platform::Variant::Long(key);
  }

  // A caption or text longer than a saved state can hold is refused, as the control refuses a
  // value: error 380 through the error hook, nothing changed.
  bool Fits(std::string_view where, const QString& value) const {
    if (value.size() <= kLongestText) return true;
    Report(where,
           platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid property value: longer than " +
                                                                       std::to_string(kLongestText) + " characters"));
    return false;
  }

  FieldletWidget& q;
};

FieldletWidget::FieldletWidget(QWidget* parent) : FieldletWidget(Host::defaultHost(), parent) {}

FieldletWidget::FieldletWidget(Host& host, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, host)) {
  d->Watch();
}

FieldletWidget::~FieldletWidget() = default;

QString FieldletWidget::caption() const {
  return d->Get(
      "caption", [this] { return Q(d->field().Caption()); }, QString());
}
QString FieldletWidget::text() const {
  return d->Get(
      "text", [this] { return Q(d->field().Text()); }, QString());
}
int FieldletWidget::fontSize() const {
  return d->Get(
      "fontSize", [this] { return static_cast<int>(d->field().FontSize()); }, 0);
}
bool FieldletWidget::isLocked() const {
  return d->Get(
      "locked", [this] { return d->field().Locked() != 0; }, false);
}
QColor FieldletWidget::backColor() const {
  return d->Get(
      "backColor", [this] { return ColorFromValue(d->field().BackColor(), palette()); }, QColor());
}
FieldletWidget::DataType FieldletWidget::dataType() const {
  return d->field().DataType() == kDataTypeText ? Text : Date;
}

QDate FieldletWidget::date() const {
  return d->Get(
      "date", [this] { return d->Date(); }, QDate());
}

void FieldletWidget::setCaption(const QString& caption) {
  if (!d->Fits("setCaption", caption)) return;
  d->Set("setCaption", [&] { d->field().Caption(B(caption)); });
}
void FieldletWidget::setText(const QString& text) {
  if (!d->Fits("setText", text)) return;
  d->Set("setText", [&] { d->field().Text(B(text)); });
}
void FieldletWidget::setFontSize(int points) {
  d->Set("setFontSize", [&] { d->field().FontSize(points); });
}
void FieldletWidget::setLocked(bool locked) {
  d->Set("setLocked", [&] { d->field().Locked(locked ? platform::kTrue : platform::kFalse); });
}
void FieldletWidget::setBackColor(const QColor& color) {
  if (!color.isValid()) {
    d->Report("setBackColor", platform::RuntimeError(platform::kInvalidPropertyValue, "Invalid colour"));
    return;
  }
  d->Set("setBackColor", [&] { d->field().BackColor(ValueFromColor(color)); });
}
void FieldletWidget::setDataType(DataType type) {
  d->Set("setDataType", [&] { d->field().DataType(type == Text ? kDataTypeText : kDataTypeDate); });
}
void FieldletWidget::setDate(const QDate& date) {
  // An invalid QDate becomes the empty text, which the picker refuses with error 380.
  d->Set("setDate", [&] {
    d->field().setDate(B(date.toString(Qt::ISODate)));
    // A date field shows its new date at once (the control's setDate leaves the caption alone),
    // so that a form loads as designed whichever of date and dataType comes first.
    if (d->field().DataType() != kDataTypeText) d->field().Caption(d->field().setDate());
  });
}

QByteArray FieldletWidget::saveState() const { return d->Save(); }

bool FieldletWidget::restoreState(const QByteArray& state, QString* error) { return d->Restore(state, error); }

// As QLineEdit's: seventeen characters of the text box's font wide, the text box high.
QSize FieldletWidget::sizeHint() const {
  const QWidget& box = d->textBox();
  const QFontMetrics metrics(box.font());
  return {metrics.horizontalAdvance(QLatin1Char('x')) * 17, box.sizeHint().height()};
}

void FieldletWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) d->control().update();
}
QSize FieldletWidget::minimumSizeHint() const { return kSmallest; }

void FieldletWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  d->control().setGeometry(rect());
}

}  // namespace desklets
