#include <QChildEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QScopedValueRollback>

#include <cmath>

#include "host/date_picker.h"
#include "host/qt/objects.h"
#include "host/qt/qt_control.h"

namespace host::qt {

namespace {

// Day 0 of date serials.
const QDate kSerialEpoch(1899, 12, 30);

double SerialOf(const QDate& date) { return static_cast<double>(kSerialEpoch.daysTo(date)); }
// The calendar day of a serial; the time of day is dropped, as the platform's dates do.
QDate DateOf(double serial) { return kSerialEpoch.addDays(static_cast<qint64>(std::trunc(serial))); }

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
      if (e->type() == QEvent::Show) owner_.Fire(name_, event::kDropDown);
      if (e->type() == QEvent::Hide) owner_.Fire(name_, event::kCloseUp);
    }
    return QDateEdit::eventFilter(watched, e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QDateEdit::focusOutEvent(e);
    if (FromOutside(e->reason())) owner_.Fire(name_, event::kLostFocus);
  }

 private:
  QtControl& owner_;
  std::string name_;
};

}  // namespace

QtDatePicker::QtDatePicker(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {}

QDateEdit* QtDatePicker::edit() {
  Realize();
  return edit_;
}

void QtDatePicker::Realize() {
  if (edit_ != nullptr) return;
  edit_ = new PickerWidget(owner_, name());
  Adopt(edit_);
  ShowRange();
  edit_->setDisplayFormat(QString::fromStdU16String(owner_.Locale().shortDatePattern));
  ShowDate();
  ShowFont();
  edit_->setVisible(visible);
  Place();
  QObject::connect(edit_, &QDateEdit::dateChanged, edit_, [this](const QDate& date) {
    if (!showingDate_) UserSets(SerialOf(date));
  });
}

void QtDatePicker::ShowDate() {
  if (edit_ == nullptr) return;
  const QScopedValueRollback quiet(showingDate_, true);
  edit_->setDate(DateOf(value));
}

void QtDatePicker::ShowRange() {
  if (edit_ != nullptr) edit_->setDateRange(DateOf(minDate), DateOf(maxDate));
}

void QtDatePicker::ShowFont() {
  if (edit_ != nullptr) edit_->setFont(qtgui::FontFrom(font->desc()));
}

}  // namespace host::qt
