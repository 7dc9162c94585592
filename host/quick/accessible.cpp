#include "host/quick/accessible.h"

#include <QAccessibleObject>
#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "host/qtgui/control_accessible.h"
#include "host/quick/quick_control.h"
#include "platform/error.h"

namespace host::quick {

namespace {

AccessibleControl* Accessible(const QuickControl& control) { return qtgui::AccessibleOf(control); }

// The control a face item stands for: its child that has it as its face.
QuickControl* ControlOfFace(const QQuickItem& face) {
  for (QQuickItem* child : face.childItems()) {
    if (auto* control = dynamic_cast<QuickControl*>(child); control != nullptr && control->hasAccessibleFace())
      return control;
  }
  return nullptr;
}

QQuickItem* FaceOf(QuickControl& control) {
  QQuickItem* face = control.hasAccessibleFace() ? control.parentItem() : nullptr;
  return face != nullptr ? face : &control;
}

// The control whose constituents `item` belongs to, if that control has an accessible object.
QuickControl* OwningControl(const QQuickItem& item) {
  for (QQuickItem* up = item.parentItem(); up != nullptr; up = up->parentItem()) {
    if (auto* control = dynamic_cast<QuickControl*>(up); control != nullptr && Accessible(*control) != nullptr)
      return control;
  }
  return nullptr;
}

// An item in a scene, as Qt Quick's own accessible objects place it: its parent is the nearest
// item up the tree that a reader meets, or the window at the top.
class ItemAccessible : public QAccessibleObject {
 public:
  explicit ItemAccessible(QQuickItem* item) : QAccessibleObject(item) {}
  QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

  QWindow* window() const override { return item()->window(); }
  QRect rect() const override {
    const QQuickWindow* window = item()->window();
    if (window == nullptr) return {};
    const QRectF scene = item()->mapRectToScene(item()->boundingRect());
    return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
  }
  QAccessibleInterface* parent() const override {
    QQuickWindow* window = item()->window();
    const QQuickItem* content = window != nullptr ? window->contentItem() : nullptr;
    for (QQuickItem* up = item()->parentItem(); up != nullptr; up = up->parentItem()) {
      if (up == content || (content != nullptr && up == content->parentItem()))
        return QAccessible::queryAccessibleInterface(window);
      if (QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(up)) return parent;
    }
    return nullptr;
  }
  // The name and description the application gave the item (Accessible.name in QML).
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name && t != QAccessible::Description) return {};
    for (const QObject* child : item()->children())
      if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
        return child->property(t == QAccessible::Name ? "name" : "description").toString();
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!item()->isVisible()) s.invisible = true;
    const QQuickWindow* window = item()->window();
    if (window == nullptr || !window->isVisible()) s.offscreen = true;
    if (!item()->isEnabled()) s.disabled = true;
    return s;
  }
  QAccessible::Role role() const override { return QAccessible::NoRole; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

// A constituent's item, or a control that a face stands for: no object in the tree.
class Hidden : public ItemAccessible {
 public:
  using ItemAccessible::ItemAccessible;
  bool isValid() const override { return false; }
};

class ControlAccessible : public qtgui::ControlAccessible<ItemAccessible, QuickControl> {
 public:
  ControlAccessible(QQuickItem* shown, QuickControl& control)
      : qtgui::ControlAccessible<ItemAccessible, QuickControl>(control, shown) {}

  bool isValid() const override {
    if (!ItemAccessible::isValid() || control_.isNull()) return false;
    return item() != control_.data() || FaceOf(*control_) == control_.data();
  }
  bool Focusable() const override { return control_->activeFocusOnTab() || item()->activeFocusOnTab(); }
  bool Focused() const override {
    const QQuickWindow* window = item()->window();
    const QQuickItem* focus = window != nullptr ? window->activeFocusItem() : nullptr;
    return focus != nullptr && (focus == item() || item()->isAncestorOf(focus));
  }
  // A bar the application does not name is named by the percentage it shows.
  QString text(QAccessible::Text t) const override {
    const QString shown = qtgui::ControlAccessible<ItemAccessible, QuickControl>::text(t);
    if (t == QAccessible::Name && shown.isEmpty() && !IsText()) return text(QAccessible::Value);
    return shown;
  }
  // Qt Quick's Accessible attached object tells of each valueChanged of the item.
  bool ToldOfValues() const override { return item() != control_.data(); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (object == nullptr || !object->isQuickItemType()) return nullptr;
  auto* item = static_cast<QQuickItem*>(object);
  if (QuickControl* control = ControlOfFace(*item); control != nullptr && Accessible(*control) != nullptr)
    return new ControlAccessible(item, *control);
  if (auto* control = dynamic_cast<QuickControl*>(item); control != nullptr && Accessible(*control) != nullptr)
    return new ControlAccessible(item, *control);
  if (OwningControl(*item) != nullptr) return new Hidden(item);
  return nullptr;
}

// The focus arriving in a control is told once, as the control's, after Qt Quick has told of
// the item that took it inside: from the event queue, while the focus is still there.
void FollowFocus(QQuickWindow& window, QPointer<QQuickItem>& told) {
  QQuickItem* now = window.activeFocusItem();
  QuickControl* control = now != nullptr ? dynamic_cast<QuickControl*>(now) : nullptr;
  if (control == nullptr && now != nullptr) control = OwningControl(*now);
  if (control == nullptr && now != nullptr) control = ControlOfFace(*now);
  QQuickItem* shown = control != nullptr && Accessible(*control) != nullptr ? FaceOf(*control) : nullptr;
  // The focus moving on within the control (handed to an editor) is told no more.
  if (shown == told.data()) return;
  told = shown;
  if (shown == nullptr || !QAccessible::isActive()) return;
  const QPointer<QQuickItem> face = shown;
  const QPointer<QQuickWindow> in(&window);
  QMetaObject::invokeMethod(
      &window,
      [face, in] {
        const QQuickItem* focus = in ? in->activeFocusItem() : nullptr;
        if (face.isNull() || focus == nullptr || (focus != face && !face->isAncestorOf(focus))) return;
        QAccessibleEvent event(face.data(), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
      },
      Qt::QueuedConnection);
}

}  // namespace

void InstallAccessibility() {
  // Qt lets go of its factories with each application object and tries the last installed first:
  // this one goes after Qt Quick's, which its module installs when it is first used.
  QAccessible::removeFactory(Factory);
  QAccessible::installFactory(Factory);
}

void SetAccessibleFace(QuickControl& control, QQuickItem& face) {
  if (control.parentItem() != &face) platform::Raise(platform::kInvalidCall, "A face holds its control as its child");
  control.setHasAccessibleFace();
}

void AnnounceChanges(QuickControl& control) {
  if (!QAccessible::isActive() || Accessible(control) == nullptr) return;
  if (auto* object = dynamic_cast<ControlAccessible*>(QAccessible::queryAccessibleInterface(FaceOf(control))))
    object->Announce();
}

void WatchFocus(QQuickWindow& window) {
  static const QString kWatcher = QStringLiteral("desklets-accessible-focus");
  if (window.findChild<QObject*>(kWatcher, Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* watcher = new QObject(&window);
  watcher->setObjectName(kWatcher);
  QObject::connect(&window, &QQuickWindow::activeFocusItemChanged, watcher,
                   [in = &window, told = QPointer<QQuickItem>()]() mutable { FollowFocus(*in, told); });
}

}  // namespace host::quick
