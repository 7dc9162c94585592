#include "qml/host.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QLocale>
#include <QQmlEngine>
#include <QQmlInfo>

#include <algorithm>
#include <vector>

#include "host/qtgui/locale.h"
#include "host/quick/message_box.h"
#include "host/quick/quick_control.h"
#include "host/user_control.h"

namespace desklets::quick {

namespace {
// The singletons of the engines alive; each hears every control.
std::vector<DeskletsHost*>& Singletons() {
  static std::vector<DeskletsHost*> all;
  return all;
}
// The item's QML type as the application wrote it: "Gaugelet", not "Gaugelet_QMLTYPE_3".
QString TypeName(const QObject& item) {
  const QString name = QString::fromLatin1(item.metaObject()->className());
  return name.left(name.indexOf(QLatin1String("_QMLTYPE_")));
}

// Whether a person may see a dialog: not on the platforms that show nothing.
bool SomeoneCanAnswer() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The file and line of the innermost frame of QML or JavaScript running now in the item's
// engine ("file:///app/Main.qml:12"); empty when none runs (a set from C++).
QString CallerOf(QObject* item) {
  QJSEngine* engine = item != nullptr ? qjsEngine(item) : nullptr;
  if (engine == nullptr) return {};
  const QJSValue stack = engine->evaluate(QStringLiteral("new Error().stack"));
  if (stack.isError() || !stack.isString()) return {};
  const QStringList frames = stack.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The first frame is the evaluation's own, which has no file.
  for (const QString& frame : frames) {
    const QString where = frame.mid(frame.indexOf(QLatin1Char('@')) + 1);
    const qsizetype colon = where.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && where.left(colon).contains(QLatin1Char('/'))) return where;
  }
  return {};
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
  // Never waits: the dialog is shown in the window and the set goes on with the first button's
  // answer (OK for the one box the controls bring up), the only answer a refusal takes. With no
  // window to show it in, or no one to see it and no handler listening, it is a warning.
  quick.showMessageBox = [this](host::quick::MessageBox& box) {
    MessageBoxRequest request(box);
    const std::vector<DeskletsHost*> hosts = Singletons();
    for (DeskletsHost* h : hosts) {
      emit h->messageBox(&request);
      if (request.answered()) return request.answer();
    }
    const int answer = box.buttons().empty() ? host::kMsgBoxResultOk : box.buttons().front().second;
    const bool heard =
        std::any_of(Singletons().begin(), Singletons().end(), [](DeskletsHost* h) { return h->hearsMessageBoxes(); });
    if ((heard || SomeoneCanAnswer()) && box.open()) return answer;
    Unanswered(box);
    return answer;
  };
}

// Names the QML that made the set, where there is any: the innermost JavaScript frame with a file.
void ItemHost::Unanswered(const host::quick::MessageBox& box) {
  QQuickItem* item = box.over();
  if (item != nullptr) {
    const auto it = listeners.find(dynamic_cast<host::quick::QuickControl*>(item));
    if (it != listeners.end()) item = static_cast<QQuickItem*>(&it->second->face());
  }
  const QString kind = item != nullptr ? TypeName(*item) : QStringLiteral("Desklets");
  const QString why = item != nullptr && item->window() != nullptr ? "no one to answer it" : "no window to show it in";
  const QString message = QString("%1: message box \"%2\" (%3); the set changed nothing").arg(kind, box.text(), why);
  if (const QString caller = CallerOf(item); !caller.isEmpty()) {
    qWarning("%s: %s", qUtf8Printable(caller), qUtf8Printable(message));
    return;
  }
  if (item != nullptr) qmlWarning(item) << message;
  else qWarning("%s", qUtf8Printable(message));
}

void ItemHost::Report(host::quick::QuickControl& control, const std::string& where, const platform::RuntimeError& e) {
  auto it = listeners.find(&control);
  QQuickItem* item = it != listeners.end() ? static_cast<QQuickItem*>(&it->second->face()) : &control;
  if (std::none_of(Singletons().begin(), Singletons().end(), [](DeskletsHost* h) { return h->hearsErrors(); })) {
    qWarning("%s: %s ended with error %d: %s", qUtf8Printable(TypeName(*item)), where.c_str(), e.number(), e.what());
    return;
  }
  const std::vector<DeskletsHost*> hosts = Singletons();
  for (DeskletsHost* h : hosts)
    emit h->error(item, QString::fromStdString(where), e.number(), QString::fromUtf8(e.what()));
}

}  // namespace desklets::quick
