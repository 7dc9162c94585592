// The date picker's drop-down calendar names its month and its days in the application's locale
// (a fault: the month was a number and the day names were Chinese in every locale).
#include <QImage>
#include <QLocale>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

#include "field/fieldlet.h"
#include "field/identity.h"
#include "host/quick/date_picker.h"
#include "host/quick/quick_control.h"

namespace host::quick {
namespace {

constexpr int kCell = 24, kColumns = 7;  // the calendar's cells, in logical pixels

struct Calendar {
  QImage names;  // the month's row and the days' row
  QImage days;   // the grid of day numbers
};

// The calendar of a field whose date is 6 September 2012, drawn in that locale.
Calendar DrawnIn(const QLocale& locale) {
  QLocale::setDefault(locale);
  QuickHost host;
  QQuickWindow window;
  window.resize(300, 300);
  window.setColor(Qt::white);
  QuickControl control(host, "Field", std::make_shared<field::Fieldlet>(), window.contentItem());
  control.Initialize();
  control.Resize(3000, 300);
  window.show();
  window.contentItem()->setSize(QSizeF(300, 300));  // the calendar covers the scene
  auto& picker = control.Named<QuickDatePicker>(field::kDatePickerName);
  picker.OpenCalendar();
  const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
  const qreal ratio = shown.devicePixelRatio();
  const QPointF at = picker.item()->mapToScene(QPointF(0, picker.item()->height()));
  const auto part = [&](int firstRow, int rows) {
    const QRectF r(at.x(), at.y() + firstRow * kCell, kColumns * kCell, rows * kCell);
    return shown.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect());
  };
  return {part(0, 2), part(2, 6)};
}

TEST(QuickCalendarTest, MonthAndDayNamesFollowTheLocale) {
  const Calendar english = DrawnIn(QLocale(QLocale::English, QLocale::UnitedStates));
  const Calendar chinese = DrawnIn(QLocale(QLocale::Chinese, QLocale::China));
  const Calendar german = DrawnIn(QLocale(QLocale::German, QLocale::Germany));
  QLocale::setDefault(QLocale::system());
  // The same days in the same places: only the names differ.
  ASSERT_FALSE(english.days.isNull());
  EXPECT_EQ(english.days, chinese.days);
  EXPECT_EQ(english.days, german.days);
  EXPECT_NE(english.names, chinese.names);
  EXPECT_NE(english.names, german.names);
}

}  // namespace
}  // namespace host::quick
