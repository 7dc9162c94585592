#include "qml/host.h"

#include <QLocale>
#include <QQmlEngine>

#include <algorithm>
#include <vector>

#include "host/qtgui/locale.h"
#include "host/quick/message_box.h"
#include "host/quick/quick_control.h"

namespace desklets::quick {

namespace {
// The singletons of the engines alive; each hears every control.
std::vector<DeskletsHost*>& Singletons() {
  static std::vector<DeskletsHost*> all;
  return all;
}
}  // namespace

MessageBoxRequest::MessageBoxRequest(host::quick::MessageBox& box) : box_(box) {}
QString MessageBoxRequest::title() const { return box_.title(); }
QString MessageBoxRequest::text() const { return box_.text(); }
QList<int> MessageBoxRequest::answers() const {
  QList<int> out;
  for (const auto& [text, answer] : box_.buttons()) out << answer;
  return out;
}
void MessageBoxRequest::answer(int value) {
  answered_ = true;
  answer_ = value;
}

DeskletsHost::DeskletsHost(QObject* parent) : QObject(parent) { Singletons().push_back(this); }
DeskletsHost::~DeskletsHost() { std::erase(Singletons(), this); }
DeskletsHost* DeskletsHost::create(QQmlEngine*, QJSEngine*) { return new DeskletsHost; }

ItemHost& ItemHost::Instance() {
  // Never destroyed: controls may be let go of while static objects are torn down.
  static auto* host = new ItemHost;
  return *host;
}

// Dates and numbers in the system's locale, as the widgets' host has them.
ItemHost::ItemHost() : quick(host::qtgui::LocaleFrom(QLocale::system())) {
  using host::quick::QuickControl;
  host::qtgui::RouteHooks(quick, listeners);
  quick.onError = [this](QuickControl& control, const std::string& where, const platform::RuntimeError& e) {
    Report(control, where, e);
  };
  // The item being set repaints at the window's next frame; nothing from the event queue runs, so
  // no call comes back into the item, or deletes it, in the middle of its own set.
  quick.doEvents = [] {};
  quick.showMessageBox = [](host::quick::MessageBox& box) {
    MessageBoxRequest request(box);
    const std::vector<DeskletsHost*> hosts = Singletons();
    for (DeskletsHost* h : hosts) {
      emit h->messageBox(&request);
      if (request.answered()) return request.answer();
    }
    return box.exec();
  };
}

void ItemHost::Report(host::quick::QuickControl& control, const std::string& where, const platform::RuntimeError& e) {
  auto it = listeners.find(&control);
  QQuickItem* item = it != listeners.end() ? static_cast<QQuickItem*>(&it->second->face()) : &control;
  if (std::none_of(Singletons().begin(), Singletons().end(), [](DeskletsHost* h) { return h->hearsErrors(); })) {
    qWarning("%s: %s ended with error %d: %s", item->metaObject()->className(), where.c_str(), e.number(), e.what());
    return;
  }
  const std::vector<DeskletsHost*> hosts = Singletons();
  for (DeskletsHost* h : hosts)
    emit h->error(item, QString::fromStdString(where), e.number(), QString::fromUtf8(e.what()));
}

}  // namespace desklets::quick
