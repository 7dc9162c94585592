/*
 * Shows the picker's date in a QML field and lets the user change it by typing or from a drop-down
 * calendar. The field is made on first need (QuickEditor); Made shows the date and font, hears
 * editingFinished and the button, and adds a key filter. OpenCalendar lays a painted item over the
 * whole scene that keeps its own year, month and day and calls back Choose or CloseCalendar. Both
 * typing and choosing reach the value through UserSets. Focus passing to and from the calendar
 * carries PopupFocusReason, so FromOutside is false and no LostFocus is fired.
 */
#include "host/quick/date_picker.h"

#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <cmath>

#include "host/constituents.h"
#include "host/qtgui/colours.h"
#include "host/quick/relay.h"
#include "platform/date.h"
#include "platform/error.h"

namespace host::quick {

using platform::Variant;

namespace {

constexpr int kCell = 24;
constexpr int kRows = 6;
constexpr int kColumns = 7;

// Calendar day arithmetic on serials: day 0 of date serials is a Saturday.
int WeekdayOf(double serial) {
  // Shifts day 0, a Saturday, to 6, so that Sunday is 0; the second modulo keeps negative serials
  // in range: serial 1 gives 0 (Sunday), serial -7 gives 6 (Saturday).
  return static_cast<int>(((static_cast<long long>(std::floor(serial)) + 6) % 7 + 7) % 7);
}

// The drop-down calendar: covers the window, takes every click and key, and shows one month in a
// panel under the picker. A click outside the panel closes it.
class CalendarItem : public QQuickPaintedItem {
 public:
  CalendarItem(QQuickItem* parent, QuickDatePicker& picker, QPointF at)
      : QQuickPaintedItem(parent), picker_(picker), at_(at) {
    setAcceptedMouseButtons(Qt::LeftButton);
    // As a focus scope the calendar holds the active focus for its keys.
    setFlag(ItemIsFocusScope);
    // Drawn above every other item in the scene.
    setZ(1e8);
    const platform::CivilDate c = platform::CivilFromSerial(picker.value);
    year_ = c.year;
    month_ = c.month;
    day_ = c.day;
  }

  // 168 by 192 pixels: a month header row, a row of day names, then six rows of weeks.
  QRectF Panel() const { return {at_, QSizeF(kColumns * kCell, (kRows + 2) * kCell)}; }

  void paint(QPainter* p) override {
    const QRectF panel = Panel();
    p->setPen(QColor(0x80, 0x80, 0x80));
    p->setBrush(Qt::white);
    p->drawRect(panel);
    p->setPen(Qt::black);
    // The month and the days by their names in the application's locale.
    const QLocale locale;
    const QString month = locale.toString(QDate(year_, month_, 1), QStringLiteral("MMMM yyyy"));
    p->drawText(QRectF(panel.left(), panel.top(), panel.width(), kCell), Qt::AlignCenter,
                QString("‹   %1   ›").arg(month));
    for (int c = 0; c < kColumns; ++c)
      p->drawText(Cell(-1, c), Qt::AlignCenter, locale.dayName(c == 0 ? 7 : c, QLocale::NarrowFormat));
    for (int i = 0; i < kRows * kColumns; ++i) {
      const double serial = First() + i;
      const platform::CivilDate c = platform::CivilFromSerial(serial);
      const QRectF r = Cell(i / kColumns, i % kColumns);
      if (c.month == month_ && c.day == day_) p->fillRect(r, QColor(0x30, 0x60, 0xC0));
      p->setPen(c.month == month_ ? (c.day == day_ ? Qt::white : Qt::black) : Qt::gray);
      p->drawText(r, Qt::AlignCenter, QString::number(c.day));
    }
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QRectF panel = Panel();
    const QPointF at = e->position();
    // The item covers the whole scene, so a click anywhere outside the panel lands here and closes
    // it.
    if (!panel.contains(at)) return picker_.CloseCalendar();
    // In the header row the left half steps back a month and the right half forward.
    if (at.y() < panel.top() + kCell) return Month(at.x() < panel.center().x() ? -1 : 1);
    // Minus 2 for the header and day-name rows: a click 50 pixels below the panel's top gives 50 /
    // 24 = 2, row 0.
    const int row = static_cast<int>((at.y() - panel.top()) / kCell) - 2;
    const int column = static_cast<int>((at.x() - panel.left()) / kCell);
    if (row >= 0 && row < kRows && column >= 0 && column < kColumns) picker_.Choose(First() + row * kColumns + column);
  }
  void keyPressEvent(QKeyEvent* e) override {
    e->accept();
    switch (e->key()) {
      case Qt::Key_Escape: picker_.CloseCalendar(); break;
      case Qt::Key_Return:
      case Qt::Key_Enter: picker_.Choose(platform::DateSerial(year_, month_, day_)); break;
      case Qt::Key_Left: Move(-1); break;
      case Qt::Key_Right: Move(1); break;
      case Qt::Key_Up: Move(-kColumns); break;
      case Qt::Key_Down: Move(kColumns); break;
      case Qt::Key_PageUp: Month(-1); break;
      case Qt::Key_PageDown: Month(1); break;
      default: break;
    }
  }

 private:
  // The first day the grid shows: the Sunday on or before the first of the month.
  double First() const {
    const double first = platform::DateSerial(year_, month_, 1);
    return first - WeekdayOf(first);
  }
  QRectF Cell(int row, int column) const {
    return {at_.x() + column * kCell, at_.y() + (row + 2) * kCell, kCell, kCell};
  }
  void Move(int days) {
    const double serial = platform::DateSerial(year_, month_, day_) + days;
    const platform::CivilDate c = platform::CivilFromSerial(serial);
    // A step that would leave the years 1601 to 9999 is ignored, and the day stays where it was.
    if (c.year < 1601 || c.year > 9999) return;
    year_ = c.year;
    month_ = c.month;
    day_ = c.day;
    update();
  }
  void Month(int step) {
    int m = month_ + step, y = year_;
    if (m < 1) m = 12, --y;
    if (m > 12) m = 1, ++y;
    if (y < 1601 || y > 9999) return;
    year_ = y;
    month_ = m;
    while (!platform::IsValidDate(year_, month_, day_)) --day_;
    update();
  }

  QuickDatePicker& picker_;
  QPointF at_;
  int year_, month_, day_;
};

// The date field's keys: Alt+Down and F4 drop the calendar down, as a date edit's do.
class FieldFilter : public QObject {
 public:
  FieldFilter(QuickControl& owner, QuickDatePicker& picker, QQuickItem* input)
      : QObject(input), owner_(owner), picker_(picker) {
    input->installEventFilter(this);
  }

 protected:
  // Returns true only for the keys it takes, so every other event still reaches the field.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
        picker_.OpenCalendar();
        return true;
      }
    } else if (e->type() == QEvent::FocusOut && FromOutside(static_cast<QFocusEvent*>(e)->reason())) {
      owner_.Fire(picker_.name(), event::kLostFocus);
    }
    return false;
  }

 private:
  QuickControl& owner_;
  QuickDatePicker& picker_;
};

}  // namespace

QuickDatePicker::QuickDatePicker(QuickControl& owner, const ConstituentDesign& design)
    : QuickEditor(owner, design, "DatePicker") {}

// Removes the calendar if it is still down; the QPointer is null once it has been deleted.
QuickDatePicker::~QuickDatePicker() { delete calendar_; }

void QuickDatePicker::Made(QQuickItem& field) {
  ShowDate();
  ShowFont();
  OnSignal(input_, "editingFinished()", [this] { Typed(); });
  OnSignal(field.property("button").value<QObject*>(), "clicked(QQuickMouseEvent*)", [this] {
    if (calendar_ == nullptr) OpenCalendar();
  });
  // Parented to the field's input, so it goes when the input does.
  new FieldFilter(owner_, *this, input_);
}

void QuickDatePicker::OpenCalendar() {
  Realize();
  if (calendar_ != nullptr || owner_.window() == nullptr) return;
  QQuickItem* scene = owner_.window()->contentItem();
  // Placed at the field's bottom-left corner in scene coordinates, so the panel opens just under
  // it.
  auto* calendar = new CalendarItem(scene, *this, item()->mapToItem(scene, QPointF(0, item()->height())));
  calendar->setSize(scene->size());
  calendar_ = calendar;
  owner_.Fire(name(), event::kDropDown);
  // The DropDown handler may have closed the calendar already (CloseCalendar clears calendar_), so
  // it is checked again before taking the focus.
  if (calendar_ != nullptr) calendar_->forceActiveFocus(Qt::PopupFocusReason);
}

void QuickDatePicker::CloseCalendar() {
  if (calendar_ == nullptr) return;
  // Deleted later because this may run inside the calendar's own mouse or key handler; it is
  // hidden at once instead.
  calendar_->deleteLater();
  calendar_->setVisible(false);
  calendar_ = nullptr;
  // The focus goes back to the field only while the picker is shown.
  if (input_ != nullptr && item()->isVisible()) input_->forceActiveFocus(Qt::PopupFocusReason);
  owner_.Fire(name(), event::kCloseUp);
}

void QuickDatePicker::Choose(double serial) {
  // The range holds whole days: with maxDate 100.75, day 100 is taken and 101 is not. An
  // out-of-range day is ignored, but the calendar still closes.
  if (serial >= std::trunc(minDate) && serial <= std::trunc(maxDate)) UserSets(serial);
  CloseCalendar();
}

// A text that is no date in range is not taken; leaving the field with its day as it was is no
// change.
void QuickDatePicker::Typed() {
  if (input_ == nullptr) return;
  try {
    // Accept raises a RuntimeError for text it refuses; the catch puts the kept date back in the
    // field.
    const double day = std::trunc(Accept(Variant::String(input_->property("text").toString().toStdU16String())));
    // Only the day is compared: the same day typed again fires no Change.
    if (day != std::trunc(value)) UserSets(day);
  } catch (const platform::RuntimeError&) {
    ShowDate();
  }
}

void QuickDatePicker::ShowDate() {
  if (input_ == nullptr) return;
  const platform::CivilDate c = platform::CivilFromSerial(value);
  // Formatted in the owner's locale's short-date pattern, the same one the typed text is read
  // against.
  input_->setProperty("text", QString::fromStdU16String(platform::FormatDate(c, owner_.Locale().shortDatePattern)));
}

void QuickDatePicker::ShowFont() {
  if (input_ != nullptr) input_->setProperty("font", qtgui::FontFrom(font->desc()));
}

}  // namespace host::quick
