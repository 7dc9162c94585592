#include <QChildEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QScopedValueRollback>

#include <cmath>
#include <functional>

#include "host/date_picker.h"
#include "host/qt/objects.h"
#include "host/qt/qt_control.h"
#include "host/stock_constituents.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::qt {

using platform::Variant;

namespace {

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
  }

 protected:
  // The calendar pop-up is made when it first drops down, as a child window of the edit: it is
  // watched from then on, and its showing and hiding are the calendar opening and closing.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(e)->child();
      if (child->isWidgetType() && static_cast<QWidget*>(child)->windowType() == Qt::Popup)
        child->installEventFilter(this);
    }
    return QDateEdit::event(e);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched->isWidgetType() && watched->parent() == this) {
      if (e->type() == QEvent::Show) owner_.Fire(name_, "DropDown");
      if (e->type() == QEvent::Hide) owner_.Fire(name_, "CloseUp");
    }
    return QDateEdit::eventFilter(watched, e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QDateEdit::focusOutEvent(e);
    if (FromOutside(e->reason())) owner_.Fire(name_, "LostFocus");
  }

 private:
  QtControl& owner_;
  std::string name_;
};

}  // namespace

QtDatePicker::QtDatePicker(QtControl& owner, const ConstituentDesign& design)
    : QtObject(owner, design),
      date_(DateOf(owner.Date())),
      minimum_(DateOf(FirstPickerDate())),
      maximum_(DateOf(LastPickerDate())) {
  font_ = std::make_shared<PickerFont>(FontDesc{}, owner.Locale(), [this] { ApplyFont(); });
}

QDateEdit* QtDatePicker::edit() {
  Realize();
  return edit_;
}

void QtDatePicker::Realize() {
  if (edit_ != nullptr) return;
  edit_ = new PickerWidget(owner_, name());
  Adopt(edit_);
  // In the tab chain where its control is, not at the end of the window's, where Tab would lead
  // from it back to its control, which hands the focus to it again.
  QWidget::setTabOrder(&owner_, edit_);
  edit_->setDateRange(minimum_, maximum_);
  edit_->setDisplayFormat(QString::fromStdU16String(owner_.Locale().shortDatePattern));
  {
    const QScopedValueRollback quiet(settingDate_, true);
    edit_->setDate(date_);
  }
  ApplyFont();
  edit_->setVisible(visible);
  Place();
  QObject::connect(edit_, &QDateEdit::dateChanged, edit_, [this](const QDate& date) {
    if (settingDate_) return;
    date_ = date;
    owner_.Fire(name(), "Change");
    if (onDateChanged) onDateChanged();
  });
}

bool QtDatePicker::ApplySetting(const Setting& s) {
  if (s.name == "MinDate") {
    minimum_ = DateOf(platform::ToDate(s.value));
    if (edit_ != nullptr) edit_->setMinimumDate(minimum_);
  } else if (s.name == "MaxDate") {
    maximum_ = DateOf(platform::ToDate(s.value));
    if (edit_ != nullptr) edit_->setMaximumDate(maximum_);
  } else if (s.name == "Value") {
    SetDate(Accept(s.value));
  } else if (s.name == "Font") {
    font_ = std::make_shared<PickerFont>(FontOf(s.value), owner_.Locale(), [this] { ApplyFont(); });
    ApplyFont();
  } else {
    return QtObject::ApplySetting(s);
  }
  return true;
}

QDate QtDatePicker::Accept(const Variant& v) const {
  return DateOf(AcceptDate(v, owner_.Locale(), SerialOf(minimum_), SerialOf(maximum_)));
}

void QtDatePicker::SetDate(const QDate& date) {
  if (date == date_) return;
  date_ = date;
  if (edit_ != nullptr) {
    const QScopedValueRollback quiet(settingDate_, true);
    edit_->setDate(date);
  }
  if (onDateChanged) onDateChanged();
}

void QtDatePicker::ApplyFont() {
  if (edit_ != nullptr) edit_->setFont(FontFrom(font_->desc()));
}

Variant QtDatePicker::GetOwn(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Value")) return Variant::Date(SerialOf(date_));
  if (SameName(member, "Font")) return Variant::Object(font_);
  if (SameName(member, "MinDate")) return Variant::Date(SerialOf(minimum_));
  if (SameName(member, "MaxDate")) return Variant::Date(SerialOf(maximum_));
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
