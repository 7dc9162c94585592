// The Qt host: the services every control on a Qt form shares.
//
// Message boxes are real QMessageBox dialogs titled with the application's name; DoEvents
// processes the event queue and repaints; formatting, dates and conversions are the platform's,
// in a locale taken from QLocale. Everything a test or a tool needs to watch or steer goes
// through the hooks below, so nothing has to block on a modal dialog.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/site.h"
#include "host/user_control.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/locale.h"

class QMessageBox;

namespace host::qt {

class QtControl;

// The services of HostServices (locale, clock), in the locale of a QLocale, and these.
class QtHost : public HostServices {
 public:
  explicit QtHost(const QLocale& locale = QLocale::system());

  // Twips per pixel. Empty: 1440 divided by the screen's logical DPI (15 at 96 DPI).
  std::optional<double> twipsPerPixel;

  // The most characters a text box takes; empty: QLineEdit's default.
  std::optional<int> textBoxMaxLength;

  // Shows a message box that MsgBox built and returns the answer (1 OK, 2 Cancel, ...).
  // The default runs it modally; tests and tools replace it to look at the box without blocking.
  std::function<int(QMessageBox&)> showMessageBox;

  // The host's handler of the controls' raised events: (control, event DISPID, arguments by
  // reference). What it writes into the arguments is what the control and its constituent see.
  std::function<void(QtControl&, std::int32_t, ByRefArgs)> onEvent;

  // What an event handler of a control handed back as its error; the default prints a warning.
  std::function<void(QtControl&, const std::string& where, const platform::RuntimeError&)> onError;

  // One line for each thing the host received from or delivered to a control, for logs.
  std::function<void(QtControl&, const QString&)> trace;

  // Called after the control's handler of one of its constituents' events has run (or ended with
  // an error), when the control still exists.
  std::function<void(QtControl&)> onHandled;

  // The control's change notices (PropertyChanged), under the name the control gave.
  std::function<void(QtControl&, std::string_view name)> onPropertyChanged;

  // Replaces what DoEvents does (process the event queue and repaint) when set.
  std::function<void()> doEvents;

  // The title message boxes get when the control gives none.
  QString DefaultTitle() const;
  std::int32_t MsgBox(QtControl& from, const QString& prompt, std::int32_t buttons);
  void DoEvents();
};

}  // namespace host::qt
