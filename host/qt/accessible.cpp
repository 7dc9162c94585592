#include "host/qt/accessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <mutex>

#include "host/accessible.h"
#include "host/qt/qt_control.h"
#include "host/qtgui/control_accessible.h"
#include "platform/error.h"

namespace host::qt {

namespace {

AccessibleControl* Accessible(const QtControl& control) { return qtgui::AccessibleOf(control); }

// The control a face widget stands for: its child that has it as its face.
QtControl* ControlOfFace(const QObject& face) {
  for (QObject* child : face.children()) {
    if (auto* control = dynamic_cast<QtControl*>(child); control != nullptr && control->hasAccessibleFace())
      return control;
  }
  return nullptr;
}

QWidget* FaceOf(QtControl& control) {
  QWidget* face = control.hasAccessibleFace() ? control.parentWidget() : nullptr;
  return face != nullptr ? face : &control;
}

// The control whose constituents `widget` belongs to (inside its window), if that control has
// an accessible object of its own.
QtControl* OwningControl(const QWidget& widget) {
  for (QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* control = dynamic_cast<QtControl*>(w); control != nullptr && Accessible(*control) != nullptr)
      return control;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// A constituent's widget, or a control that a face stands for: no object in the tree, no events.
class Hidden : public QAccessibleWidget {
 public:
  explicit Hidden(QWidget* widget) : QAccessibleWidget(widget) {}
  bool isValid() const override { return false; }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
};

// The one object of a control: `shown` is the widget it stands at (the control itself, or its
// face), `control` the control it reads.
class ControlAccessible : public qtgui::ControlAccessible<QAccessibleWidget, QtControl> {
 public:
  ControlAccessible(QWidget* shown, QtControl& control)
      : qtgui::ControlAccessible<QAccessibleWidget, QtControl>(control, shown, RoleOf(control)) {}

  bool isValid() const override {
    if (!QAccessibleWidget::isValid() || control_.isNull()) return false;
    // A control hides behind its face when it has one.
    return widget() != control_.data() || FaceOf(*control_) == control_.data();
  }

  bool Focusable() const override { return control_->focusPolicy() != Qt::NoFocus; }
  bool Focused() const override {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget() || widget()->isAncestorOf(focus));
  }
  int Cursor() const override {
    const QLineEdit* edit = OpenLineEdit();
    return edit != nullptr ? edit->cursorPosition() : 0;
  }
  void SetCursor(int position) override {
    if (QLineEdit* edit = OpenLineEdit()) edit->setCursorPosition(position);
  }

 private:
  // The control's line edit while it is open and holds the text shown.
  QLineEdit* OpenLineEdit() const {
    if (control_.isNull()) return nullptr;
    const QString shown = qtgui::Q(Face().text);
    for (QLineEdit* edit : control_->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
      if (edit->isVisible() && edit->text() == shown) return edit;
    return nullptr;
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (QtControl* control = ControlOfFace(*widget); control != nullptr && Accessible(*control) != nullptr)
    return new ControlAccessible(widget, *control);
  if (auto* control = dynamic_cast<QtControl*>(widget); control != nullptr && Accessible(*control) != nullptr)
    return new ControlAccessible(widget, *control);
  if (!widget->isWindow() && OwningControl(*widget) != nullptr) return new Hidden(widget);
  return nullptr;
}

// The focus entering a constituent is the control's focus. Qt tells of the constituent's own
// focus after the focus has moved, so the control's comes after it, from the event queue.
void FollowFocus(QWidget*, QWidget* now) {
  // The face told of last: the focus moving on within it (the control handing it to an editor)
  // is told no more.
  static QPointer<QWidget> told;
  QtControl* control = now != nullptr ? OwningControl(*now) : nullptr;
  if (control == nullptr && now != nullptr) control = dynamic_cast<QtControl*>(now);
  if (control == nullptr && now != nullptr) control = ControlOfFace(*now);
  QWidget* shown = control != nullptr && Accessible(*control) != nullptr ? FaceOf(*control) : nullptr;
  if (shown == told.data()) return;
  told = shown;
  // The face taking the focus itself is told by Qt, as any widget's.
  if (shown == nullptr || shown == now || !QAccessible::isActive()) return;
  const QPointer<QWidget> face = shown;
  QMetaObject::invokeMethod(
      qApp,
      [face] {
        const QWidget* focus = QApplication::focusWidget();
        if (face.isNull() || focus == nullptr || !face->isAncestorOf(focus)) return;
        QAccessibleEvent event(face.data(), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
      },
      Qt::QueuedConnection);
}

}  // namespace

void InstallAccessibility() {
  if (qApp == nullptr) return;
  static std::once_flag installed;
  std::call_once(installed, [] {
    QAccessible::installFactory(Factory);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, FollowFocus);
  });
}

void SetAccessibleFace(QtControl& control, QWidget& face) {
  // Marked on the control, which finds its face as its parent: no property is stored on either.
  if (control.parentWidget() != &face) platform::Raise(platform::kInvalidCall, "A face holds its control as its child");
  control.setHasAccessibleFace();
}

void AnnounceChanges(QtControl& control) {
  if (!QAccessible::isActive() || Accessible(control) == nullptr) return;
  if (auto* object = dynamic_cast<ControlAccessible*>(QAccessible::queryAccessibleInterface(FaceOf(control))))
    object->Announce();
}

}  // namespace host::qt
