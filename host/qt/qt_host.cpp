#include "host/qt/qt_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>
#include <vector>

#include "host/qt/qt_control.h"
#include "host/qtgui/locale.h"

namespace host::qt {

namespace {

// Message box styles: the low nibble picks the buttons, the next one the icon.
constexpr std::int32_t kButtonMask = 0x0F;
constexpr std::int32_t kIconMask = 0xF0;

// Answers, as MsgBox returns them.
enum Answer : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
};
const std::array<ButtonSet, 6> kButtonSets = {{
    {{{QMessageBox::Ok, kOk}}},                                  // 0
    {{{QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancel}}},  // 1
    {{{QMessageBox::Abort, kAbort}, {QMessageBox::Retry, kRetry}, {QMessageBox::Ignore, kIgnore}}},
    {{{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}, {QMessageBox::Cancel, kCancel}}},  // 3
    {{{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}}},                                  // 4
    {{{QMessageBox::Retry, kRetry}, {QMessageBox::Cancel, kCancel}}},                      // 5
}};

QMessageBox::Icon IconOf(std::int32_t style) {
  switch (style & kIconMask) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QtHost::QtHost(const QLocale& qtLocale)
    : HostServices{qtgui::LocaleFrom(qtLocale)},
      showMessageBox([](QMessageBox& box) { return box.exec(); }),
      onError([](QtControl& control, const std::string& where, const platform::RuntimeError& e) {
        qWarning("%s: %s ended with error %d: %s", control.objectName().toUtf8().constData(), where.c_str(), e.number(),
                 e.what());
      }) {}

QString QtHost::DefaultTitle() const {
  const QString shown = QGuiApplication::applicationDisplayName();
  return shown.isEmpty() ? QCoreApplication::applicationName() : shown;
}

std::int32_t QtHost::MsgBox(QtControl& from, const QString& prompt, std::int32_t buttons) {
  const auto set = static_cast<std::size_t>(buttons & kButtonMask);
  if (set >= kButtonSets.size())
    platform::Raise(platform::kInvalidCall, "Unknown message box button set " + std::to_string(set));
  QMessageBox box(IconOf(buttons), DefaultTitle(), prompt, QMessageBox::NoButton, from.window());
  std::vector<std::pair<QAbstractButton*, int>> answers;
  for (const auto& [button, answer] : kButtonSets[set].buttons) answers.emplace_back(box.addButton(button), answer);
  const int shown = showMessageBox(box);
  // exec() returns an opaque id for buttons added this way; the clicked button tells the answer.
  for (const auto& [button, answer] : answers)
    if (box.clickedButton() == button) return answer;
  return shown;
}

void QtHost::DoEvents() {
  if (doEvents) {
    doEvents();
    return;
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Repaints now rather than at the next pass of the event loop, which a busy caller may not reach.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->repaint();
}

}  // namespace host::qt
