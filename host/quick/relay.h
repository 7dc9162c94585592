// Qt Quick's own items (TextInput, MouseArea) have no public C++ class; their signals are reached
// by signature or by the property they notify.
#pragma once

#include <QObject>

#include <functional>

class QQuickItem;

namespace host::quick {

class Relay : public QObject {
  Q_OBJECT
 public:
  Relay(QObject* owner, std::function<void()> call) : QObject(owner), call_(std::move(call)) {}

 public Q_SLOTS:
  void fire() { call_(); }

 private:
  std::function<void()> call_;
};

// Calls `call` whenever `sender` emits the signal of that signature ("clicked(QQuickMouseEvent*)"),
// for as long as `sender` lives.
void OnSignal(QObject* sender, const char* signature, std::function<void()> call);
// Calls `call` whenever the property of that name of `sender` changes.
void OnChange(QObject* sender, const char* property, std::function<void()> call);

// An item made from the host's QML file of that name (qrc:/desklets/host/quick/<name>.qml, from
// host/quick/qml), as a child of `parent`, by the engine of the scene `parent` is in, or the
// process's own when it is in none; the component is compiled once per engine.
QQuickItem* MakeItem(QQuickItem& parent, const char* name);

}  // namespace host::quick
