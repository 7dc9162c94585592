// What both Qt hosts give a test, a tool or an application to watch or steer their controls, so
// that nothing has to block on a modal dialog: the hooks, and the message boxes' button sets.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/site.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace host::qtgui {

// Answers, as MsgBox returns them.
enum Answer : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

// The answers of a message box style's buttons (its low nibble), in order; 5 for an unknown set.
std::span<const Answer> ButtonsOf(std::int32_t style);
// A button's label: "OK", "Cancel", ...
QString LabelOf(Answer answer);
// The title message boxes get when the control gives none: the application's name.
QString ApplicationTitle();
// Processes the event queue, posted events first.
void ProcessEvents();

// `Control` is the host's control; `Box` the message box it builds.
template <class Control, class Box>
class HostHooks : public HostServices {
 public:
  explicit HostHooks(platform::Locale inLocale)
      : HostServices{std::move(inLocale)},
        showMessageBox([](Box& box) { return box.exec(); }),
        onError([](Control& control, const std::string& where, const platform::RuntimeError& e) {
          qWarning("%s: %s ended with error %d: %s", control.name().c_str(), where.c_str(), e.number(), e.what());
        }) {}

  // Twips per logical pixel. Empty: 1440 divided by the screen's logical DPI (15 at 96 DPI).
  std::optional<double> twipsPerPixel;

  // Shows a message box that MsgBox built and returns the answer (1 OK, 2 Cancel, ...). The
  // default shows it and waits for the user; tests and tools replace it to look at the box, or
  // answer it, without blocking.
  std::function<int(Box&)> showMessageBox;

  // The host's handler of the controls' raised events: (control, event DISPID, arguments by
  // reference). What it writes into the arguments is what the control and its constituent see.
  std::function<void(Control&, std::int32_t, ByRefArgs)> onEvent;

  // What an event handler of a control handed back as its error; the default prints a warning.
  std::function<void(Control&, const std::string& where, const platform::RuntimeError&)> onError;

  // One line for each thing the host received from or delivered to a control, for logs.
  std::function<void(Control&, const QString&)> trace;

  // Called after the control's handler of one of its constituents' events has run (or ended with
  // an error), when the control still exists.
  std::function<void(Control&)> onHandled;

  // The control's change notices (PropertyChanged), under the name the control gave.
  std::function<void(Control&, std::string_view name)> onPropertyChanged;

  // Replaces what DoEvents does (process the event queue and draw) when set.
  std::function<void()> doEvents;

  // Made silent, for scratch controls: the locale, clock and resolution of `like`, and events,
  // message boxes and DoEvents that go nowhere.
  void Silence(const HostHooks& like) {
    this->locale = like.locale;
    this->clock = like.clock;
    twipsPerPixel = like.twipsPerPixel;
    onError = [](Control&, const std::string&, const platform::RuntimeError&) {};
    showMessageBox = [](Box&) { return 1; };
    doEvents = [] {};
  }

 protected:
  // DoEvents: the replacement when there is one (true), else the event queue processed.
  bool ProcessedOwnWay() {
    if (doEvents) {
      doEvents();
      return true;
    }
    ProcessEvents();
    return false;
  }
};

}  // namespace host::qtgui
