#include "host/quick/quick_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <array>
#include <utility>
#include <vector>

#include "host/quick/message_box.h"
#include "host/quick/quick_control.h"

namespace host::quick {

namespace {

// Message box styles: the low nibble picks the buttons.
constexpr std::int32_t kButtonMask = 0x0F;

// Answers, as MsgBox returns them.
enum Answer : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

using Buttons = std::vector<MessageBox::Button>;
const std::array<Buttons, 6>& ButtonSets() {
  static const std::array<Buttons, 6> sets = {{
      {{"OK", kOk}},
      {{"OK", kOk}, {"Cancel", kCancel}},
      {{"Abort", kAbort}, {"Retry", kRetry}, {"Ignore", kIgnore}},
      {{"Yes", kYes}, {"No", kNo}, {"Cancel", kCancel}},
      {{"Yes", kYes}, {"No", kNo}},
      {{"Retry", kRetry}, {"Cancel", kCancel}},
  }};
  return sets;
}

}  // namespace

QuickHost::QuickHost(platform::Locale inLocale)
    : HostServices{std::move(inLocale)},
      showMessageBox([](MessageBox& box) { return box.exec(); }),
      onError([](QuickControl& control, const std::string& where, const platform::RuntimeError& e) {
        qWarning("%s: %s ended with error %d: %s", control.name().c_str(), where.c_str(), e.number(), e.what());
      }) {}

QString QuickHost::DefaultTitle() {
  const QString shown = QGuiApplication::applicationDisplayName();
  return shown.isEmpty() ? QCoreApplication::applicationName() : shown;
}

std::int32_t QuickHost::MsgBox(QuickControl& from, const QString& prompt, std::int32_t buttons) {
  const auto set = static_cast<std::size_t>(buttons & kButtonMask);
  if (set >= ButtonSets().size())
    platform::Raise(platform::kInvalidCall, "Unknown message box button set " + std::to_string(set));
  MessageBox box(&from, DefaultTitle(), prompt, ButtonSets()[set]);
  return showMessageBox(box);
}

void QuickHost::DoEvents() {
  if (doEvents) {
    doEvents();
    return;
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Renders now rather than at the next pass of the event loop, which a busy caller may not reach.
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (auto* quick = qobject_cast<QQuickWindow*>(w); quick != nullptr && quick->isVisible()) quick->update();
}

}  // namespace host::quick
