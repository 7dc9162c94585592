#include "host/qt/qt_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

#include "host/qt/accessible.h"
#include "host/qt/qt_control.h"
#include "host/qtgui/locale.h"

namespace host::qt {

namespace {

// Message box styles: the low nibble picks the buttons, the next one the icon.
constexpr std::int32_t kIconMask = 0xF0;

QMessageBox::StandardButton ButtonOf(qtgui::Answer answer) {
  switch (answer) {
    case qtgui::kOk: return QMessageBox::Ok;
    case qtgui::kCancel: return QMessageBox::Cancel;
    case qtgui::kAbort: return QMessageBox::Abort;
    case qtgui::kRetry: return QMessageBox::Retry;
    case qtgui::kIgnore: return QMessageBox::Ignore;
    case qtgui::kYes: return QMessageBox::Yes;
    case qtgui::kNo: return QMessageBox::No;
  }
  return QMessageBox::NoButton;
}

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

QtHost::QtHost(const QLocale& qtLocale) : HostHooks(qtgui::LocaleFrom(qtLocale)) { InstallAccessibility(); }

std::int32_t QtHost::MsgBox(QtControl& from, const QString& prompt, std::int32_t buttons) {
  const auto set = qtgui::ButtonsOf(buttons);
  QMessageBox box(IconOf(buttons), DefaultTitle(), prompt, QMessageBox::NoButton, from.window());
  std::vector<std::pair<QAbstractButton*, int>> answers;
  for (const qtgui::Answer answer : set) answers.emplace_back(box.addButton(ButtonOf(answer)), answer);
  const int shown = showMessageBox(box);
  // exec() returns an opaque id for buttons added this way; the clicked button tells the answer.
  for (const auto& [button, answer] : answers)
    if (box.clickedButton() == button) return answer;
  return shown;
}

// The windows' pending repaints, now: the rectangles the controls marked as changed, not the
// whole window (whose cost grows with every control in it), and nothing else from the event queue.
void QtHost::DoEvents() {
  if (ProcessedOwnWay()) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
}

}  // namespace host::qt
