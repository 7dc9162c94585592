/*
 * Connects signals found by name to C++ callables, and makes items from the host's QML files. Each
 * connection gets a Relay owned by the sender, so it ends with the sender. MakeItem finds the
 * engine through the parent chain and compiles each named component once per engine, keeping it as
 * a named child of that engine.
 */
#include "host/quick/relay.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "platform/error.h"

namespace host::quick {

namespace {

void Connect(QObject* sender, const QMetaMethod& signal, std::function<void()> call) {
  auto* relay = new Relay(sender, std::move(call));
  // The Relay's fire() slot is looked up by its signature, since connecting takes meta-methods on
  // both sides.
  QObject::connect(sender, signal, relay, relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()")));
}

QQmlEngine* EngineOf(QObject* object) {
  // Walks QObject parents until one belongs to an engine.
  for (; object != nullptr; object = object->parent())
    if (QQmlEngine* engine = qmlEngine(object)) return engine;
  return nullptr;
}

// The engine of items made outside any scene; gone with the application.
QQmlEngine& OwnEngine() {
  // Made once and owned by the application object, so it is deleted with it.
  static QQmlEngine* const engine = new QQmlEngine(QCoreApplication::instance());
  return *engine;
}

}  // namespace

void OnSignal(QObject* sender, const char* signature, std::function<void()> call) {
  const QMetaObject* meta = sender->metaObject();
  Connect(sender, meta->method(meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData())),
          std::move(call));
}

void OnChange(QObject* sender, const char* property, std::function<void()> call) {
  const QMetaObject* meta = sender->metaObject();
  Connect(sender, meta->property(meta->indexOfProperty(property)).notifySignal(), std::move(call));
}

QQuickItem* MakeItem(QQuickItem& parent, const char* name) {
  QQmlEngine* engine = EngineOf(&parent);
  // The visual parent can lie in a scene when the QObject chain does not.
  if (engine == nullptr) engine = EngineOf(parent.parentItem());
  if (engine == nullptr) engine = &OwnEngine();
  // Cached components are found by name among the engine's direct children only.
  auto* component = engine->findChild<QQmlComponent*>(name, Qt::FindDirectChildrenOnly);
  if (component == nullptr) {
    // A resource loads and compiles at once, and its warnings name a file one can open.
    component = new QQmlComponent(engine, QUrl(QString("qrc:/desklets/host/quick/%1.qml").arg(name)),
                                  QQmlComponent::PreferSynchronous, engine);
    component->setObjectName(name);
  }
  QObject* made = component->create(engine->rootContext());
  auto* item = qobject_cast<QQuickItem*>(made);
  if (item == nullptr) {
    delete made;
    platform::Raise(platform::kInvalidCall,
                    "Cannot make the " + std::string(name) + ": " + component->errorString().toStdString());
  }
  // setParent makes the parent own the item; setParentItem puts it in the scene under the parent.
  item->setParent(&parent);
  item->setParentItem(&parent);
  return item;
}

}  // namespace host::quick
