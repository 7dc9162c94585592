// The Qt Quick host: the services every control in a Qt Quick scene shares.
//
// Message boxes are modal dialogs drawn in the control's window (message_box.h); DoEvents
// polishes and renders the windows; formatting, dates and conversions are the platform's. What a
// test, a tool or an application needs to watch or steer goes through the hooks below, as on the
// Widgets host, so nothing has to block on a dialog.
#pragma once

#include <QString>

#include <cstdint>

#include "host/qtgui/host_hooks.h"
#include "platform/locale.h"

namespace host::quick {

class QuickControl;
class MessageBox;

class QuickHost : public qtgui::HostHooks<QuickControl, MessageBox> {
 public:
  explicit QuickHost(platform::Locale inLocale = platform::Locale::Default());

  // The title message boxes get when the control gives none: the application's name.
  static QString DefaultTitle() { return qtgui::ApplicationTitle(); }
  std::int32_t MsgBox(QuickControl& from, const QString& prompt, std::int32_t buttons);
  // Also renders the windows now rather than at the next pass of the event loop, which a busy
  // caller may not reach.
  void DoEvents();
};

}  // namespace host::quick
