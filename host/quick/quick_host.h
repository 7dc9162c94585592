// The Qt Quick host: the services every control in a Qt Quick scene shares.
//
// Message boxes are modal dialogs drawn in the control's window (message_box.h); DoEvents
// polishes and renders the windows; formatting, dates and conversions are the platform's. What a
// test, a tool or an application needs to watch or steer goes through the hooks below, as on the
// Widgets host, so nothing has to block on a dialog.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/site.h"
#include "host/user_control.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace host::quick {

class QuickControl;
class MessageBox;

class QuickHost : public HostServices {
 public:
  explicit QuickHost(platform::Locale inLocale = platform::Locale::Default());

  // Twips per logical pixel. Empty: 1440 divided by the screen's logical DPI (15 at 96 DPI).
  std::optional<double> twipsPerPixel;

  // Shows a message box that MsgBox built and returns the answer (1 OK, 2 Cancel, ...). The
  // default shows it in the window and waits for the user; tests and applications replace it to
  // look at the box, or answer it, without blocking.
  std::function<int(MessageBox&)> showMessageBox;

  // The host's handler of the controls' raised events: (control, event DISPID, arguments by
  // reference). What it writes into the arguments is what the control and its constituent see.
  std::function<void(QuickControl&, std::int32_t, ByRefArgs)> onEvent;

  // What an event handler of a control handed back as its error; the default prints a warning.
  std::function<void(QuickControl&, const std::string& where, const platform::RuntimeError&)> onError;

  // One line for each thing the host received from or delivered to a control, for logs.
  std::function<void(QuickControl&, const QString&)> trace;

  // Called after the control's handler of one of its constituents' events has run (or ended with
  // an error), when the control still exists.
  std::function<void(QuickControl&)> onHandled;

  // The control's change notices (PropertyChanged), under the name the control gave.
  std::function<void(QuickControl&, std::string_view name)> onPropertyChanged;

  // Replaces what DoEvents does (process the event queue, render the windows) when set.
  std::function<void()> doEvents;

  // The title message boxes get when the control gives none: the application's name.
  static QString DefaultTitle();
  std::int32_t MsgBox(QuickControl& from, const QString& prompt, std::int32_t buttons);
  void DoEvents();
};

}  // namespace host::quick
