/*
 * Puts message boxes and DoEvents on the Qt Quick host: MsgBox turns a button code into labelled
 * answers and passes the box to showMessageBox, and DoEvents asks every visible Qt Quick window to
 * render.
 */
#include "host/quick/quick_host.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <utility>
#include <vector>

#include "host/quick/message_box.h"
#include "host/quick/quick_control.h"

namespace host::quick {

QuickHost::QuickHost(platform::Locale inLocale) : HostHooks(std::move(inLocale)) {}

std::int32_t QuickHost::MsgBox(QuickControl& from, const QString& prompt, std::int32_t buttons) {
  std::vector<MessageBox::Button> shown;
  for (const qtgui::Answer answer : qtgui::ButtonsOf(buttons)) shown.emplace_back(qtgui::LabelOf(answer), answer);
  MessageBox box(&from, DefaultTitle(), prompt, std::move(shown));
  return showMessageBox(box);
}

void QuickHost::DoEvents() {
  if (ProcessedOwnWay()) return;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (auto* quick = qobject_cast<QQuickWindow*>(w); quick != nullptr && quick->isVisible()) quick->update();
}

}  // namespace host::quick
