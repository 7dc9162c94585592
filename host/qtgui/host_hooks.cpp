/*
 * Backs the message boxes and the event loop of the Qt hosts. ButtonsOf maps a style's low nibble
 * to a set of answers, LabelOf gives each answer its button text, ApplicationTitle picks the
 * title, and ProcessEvents runs the event queue.
 */
#include "host/qtgui/host_hooks.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <array>
#include <vector>

namespace host::qtgui {

namespace {
// By the low nibble of the style.
const std::array<std::vector<Answer>, 6> kButtonSets = {{
    {kOk},
    {kOk, kCancel},
    {kAbort, kRetry, kIgnore},
    {kYes, kNo, kCancel},
    {kYes, kNo},
    {kRetry, kCancel},
}};
constexpr std::int32_t kButtonMask = 0x0F;
}  // namespace

std::span<const Answer> ButtonsOf(std::int32_t style) {
  // Only the low four bits choose the set, so style 0x24 gives set 4, Yes and No. Sets 6 to 15 are
  // raised as an invalid call.
  const auto set = static_cast<std::size_t>(style & kButtonMask);
  if (set >= kButtonSets.size())
    platform::Raise(platform::kInvalidCall, "Unknown message box button set " + std::to_string(set));
  return kButtonSets[set];
}

QString LabelOf(Answer answer) {
  static const char* const kLabels[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  // The table is indexed by the Answer's value, so index 0 matches no answer and kNo (7) is the
  // last entry.
  return QString::fromLatin1(kLabels[answer]);
}

QString ApplicationTitle() {
  const QString shown = QGuiApplication::applicationDisplayName();
  // Falls back to the application name when no display name is set.
  return shown.isEmpty() ? QCoreApplication::applicationName() : shown;
}

void ProcessEvents() {
  // Delivers the events already posted before the queue is processed.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace host::qtgui
