#include <QCalendarWidget>
#include <QDateEdit>
#include <QFocusEvent>

#include <cmath>
#include <functional>

#include "host/qt/objects.h"
#include "host/qt/qt_control.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::qt {

using platform::Variant;

namespace {

// The widest range the picker supports; a design may narrow it.
const QDate kFirstDate(1601, 1, 1);
const QDate kLastDate(9999, 12, 31);
// Day 0 of date serials.
const QDate kSerialEpoch(1899, 12, 30);

double SerialOf(const QDate& date) { return static_cast<double>(kSerialEpoch.daysTo(date)); }
// The calendar day of a serial; the time of day is dropped, as the platform's dates do.
QDate DateOf(double serial) { return kSerialEpoch.addDays(static_cast<qint64>(std::trunc(serial))); }

// A font object that tells its picker when it changes.
class PickerFont : public StdFont {
 public:
  PickerFont(FontDesc desc, platform::Locale locale, std::function<void()> changed)
      : StdFont(std::move(desc), std::move(locale)), changed_(std::move(changed)) {}
  void Let(std::string_view member, const Variant& value) override {
    StdFont::Let(member, value);
    changed_();
  }

 private:
  std::function<void()> changed_;
};

class PickerWidget : public QDateEdit {
 public:
  PickerWidget(QtControl& owner, std::string name) : QDateEdit(&owner), owner_(owner), name_(std::move(name)) {
    setCalendarPopup(true);
    // The pop-up shows and hides as a window of its own: that is the calendar opening and closing.
    calendarWidget()->window()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == calendarWidget()->window()) {
      if (e->type() == QEvent::Show) owner_.Fire(name_, "DropDown");
      if (e->type() == QEvent::Hide) owner_.Fire(name_, "CloseUp");
    }
    return QDateEdit::eventFilter(watched, e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QDateEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
      owner_.Fire(name_, "LostFocus");
  }

 private:
  QtControl& owner_;
  std::string name_;
};

}  // namespace

QtDatePicker::QtDatePicker(QtControl& owner, const ConstituentDesign& design) : QtObject(owner, design) {
  edit_ = new PickerWidget(owner, design.name);
  Adopt(edit_);
  edit_->setDateRange(kFirstDate, kLastDate);
  edit_->setDisplayFormat(QString::fromStdU16String(owner.Locale().shortDatePattern));
  SetDate(DateOf(owner.Date()));
  font_ = std::make_shared<PickerFont>(FontDesc{}, owner.Locale(), [this] { ApplyFont(); });
  QObject::connect(edit_, &QDateEdit::dateChanged, edit_, [this, &owner, name = design.name] {
    if (!settingDate_) owner.Fire(name, "Change");
  });
}

void QtDatePicker::ApplyOwnSetting(const Setting& s) {
  if (s.name == "MinDate") {
    edit_->setMinimumDate(DateOf(platform::ToDate(s.value)));
  } else if (s.name == "MaxDate") {
    edit_->setMaximumDate(DateOf(platform::ToDate(s.value)));
  } else if (s.name == "Value") {
    SetDate(Accept(s.value));
  } else if (s.name == "Font") {
    auto desc = std::dynamic_pointer_cast<StdFont>(s.value.AsObject());
    if (!desc) platform::Raise(platform::kTypeMismatch, "A font setting needs a font object");
    font_ = std::make_shared<PickerFont>(desc->desc(), owner_.Locale(), [this] { ApplyFont(); });
    ApplyFont();
  } else {
    QtObject::ApplyOwnSetting(s);
  }
}

QDate QtDatePicker::Accept(const Variant& v) const {
  double serial = 0;
  try {
    serial = platform::ToDate(v, owner_.Locale());
  } catch (const platform::RuntimeError&) {
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: not a date");
  }
  const QDate date = std::isfinite(serial) && std::abs(serial) < 1e7 ? DateOf(serial) : QDate();
  if (!date.isValid() || date < edit_->minimumDate() || date > edit_->maximumDate())
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: date out of range");
  return date;
}

void QtDatePicker::SetDate(const QDate& date) {
  settingDate_ = true;
  edit_->setDate(date);
  settingDate_ = false;
}

void QtDatePicker::ApplyFont() { edit_->setFont(FontFrom(font_->desc())); }

Variant QtDatePicker::GetOwn(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Value")) return Variant::Date(SerialOf(edit_->date()));
  if (SameName(member, "Font")) return Variant::Object(font_);
  if (SameName(member, "MinDate")) return Variant::Date(SerialOf(edit_->minimumDate()));
  if (SameName(member, "MaxDate")) return Variant::Date(SerialOf(edit_->maximumDate()));
  return QtObject::GetOwn(member);
}

void QtDatePicker::LetOwn(std::string_view member, const Variant& v) {
  if (platform::SameName(member, "Value")) {
    SetDate(Accept(v));
    return;
  }
  QtObject::LetOwn(member, v);
}

}  // namespace host::qt
