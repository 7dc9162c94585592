// A host of the tests' own: message boxes, DoEvents and errors are recorded instead of shown.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <desklets/widgets.h>

namespace desklets::testing {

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
