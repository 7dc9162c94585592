// A host of the tests' own: message boxes, DoEvents and errors are recorded instead of shown.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <desklets/widgets.h>

namespace desklets::testing {

// A constituent's widget inside a widget, found by the name its control gives it. One that the
// widget draws itself is given a widget of its own first.
template <class W = QWidget>
W* Constituent(QWidget& widget, std::string_view name) {
  const QString objectName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  constituentWidget(widget, objectName);
  return widget.findChild<W*>(objectName);
}

// One entry of a saved state: "  <key> <type> <value>" on a line.
inline QByteArray SavedEntry(std::string_view key, std::string_view typeAndValue) {
  return QByteArray("  ").append(key).append(' ').append(typeAndValue).append('\n');
}

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() {
    host.setMessageBoxHandler([this](QMessageBox& box) {
      messages.push_back(box.text());
      return int(QMessageBox::Ok);
    });
    host.setDoEventsHandler([this] { ++doEvents; });
    host.setErrorHandler([this](QWidget*, const QString& where, int number, const QString&) {
      errors.push_back(where + ": " + QString::number(number));
    });
    host.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));  // dates M/d/yyyy
    host.setToday([] { return QDate(2024, 3, 15); });
  }

  Host host;
  QStringList messages;
  int doEvents = 0;
  QStringList errors;
};

}  // namespace desklets::testing
