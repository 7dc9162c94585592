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

#include "host/qtgui/host_hooks.h"
#include "host/site.h"
#include "host/user_control.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/locale.h"

class QMessageBox;

namespace host::qt {

class QtControl;

// The services of HostServices (locale, clock), in the locale of a QLocale, and these.
class QtHost : public qtgui::HostHooks<QtControl, QMessageBox> {
 public:
  explicit QtHost(const QLocale& locale = QLocale::system());

  // The most characters a text box takes; empty: QLineEdit's default.
  std::optional<int> textBoxMaxLength;

  // The title message boxes get when the control gives none.
  QString DefaultTitle() const { return qtgui::ApplicationTitle(); }
  std::int32_t MsgBox(QtControl& from, const QString& prompt, std::int32_t buttons);
  // Also repaints now rather than at the next pass of the event loop, which a busy caller may not
  // reach.
  void DoEvents();
};

}  // namespace host::qt
