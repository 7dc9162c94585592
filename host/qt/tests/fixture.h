// A form window on the Qt host, shown and active, with message boxes and errors recorded
// instead of shown.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/qt/form.h"

namespace host::qt::testing {

struct ShownMessage {
  QString title;
  QString text;
  QMessageBox::StandardButtons buttons;
  QMessageBox::Icon icon;
};

class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    host.twipsPerPixel = 15;  // 96 DPI, whatever the test machine's screen says
    host.showMessageBox = [this](QMessageBox& box) {
      messages.push_back({box.windowTitle(), box.text(), box.standardButtons(), box.icon()});
      return 1;
    };
    host.onError = [this](QtControl&, const std::string& where, const platform::RuntimeError& e) {
      errors.push_back(where + ": " + std::to_string(e.number()));
    };
    host.trace = [this](QtControl& c, const QString& line) { trace.push_back(c.name() + ": " + line.toStdString()); };
    window.resize(900, 200);
  }

  // Shows the window and makes it the active one, so that focus changes are real.
  void Show() {
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
  }

  QtHost host;
  QtForm form{host};
  QWidget window;
  std::vector<ShownMessage> messages;
  std::vector<std::string> errors;
  std::vector<std::string> trace;
};

}  // namespace host::qt::testing
