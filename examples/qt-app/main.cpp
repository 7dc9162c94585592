// A window from window.ui with the Desklets widgets: a progress bar that fills as a password is
// typed (eight characters make 100%), an edit field for a name, and the password's digest.
//
//   qt-app            shows the window
//   qt-app --check    reads one password from standard input, puts it into the masked box,
//                     prints the digest shown and quits (for a test without a person at it)
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>
#include <iostream>
#include <string>

#include <desklets/sealtext.h>
#include <desklets/widgets.h>

#include "ui_window.h"

class Window : public QWidget {
 public:
  Window() {
    ui.setupUi(this);
    connect(ui.password, &QLineEdit::textChanged, this, &Window::passwordChanged);
  }

  Ui::Window ui;

 private:
  void passwordChanged(const QString& password) {
    ui.progress->setValue(std::min<int>(static_cast<int>(password.size()), ui.progress->maximum()));
    try {
      ui.digest->setText(QString::fromStdU16String(desklets::sealtext(password.toStdU16String())));
    } catch (const desklets::SealtextError& error) {
      ui.digest->setText(QString("(no digest: %1)").arg(error.what()));
    }
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.show();
  if (QCoreApplication::arguments().contains("--check")) {
    std::string line;
    std::getline(std::cin, line);
    window.ui.password->setText(QString::fromStdString(line));
    std::cout << window.ui.digest->text().toStdString() << "\n" << window.ui.progress->text().toStdString() << "\n";
    return std::cout ? 0 : 1;
  }
  return app.exec();
}
