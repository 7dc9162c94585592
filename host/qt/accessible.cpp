#include "host/qt/accessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <mutex>

#include "host/accessible.h"
#include "host/qt/qt_control.h"
#include "platform/error.h"

namespace host::qt {

namespace {

QString Q(const platform::BStr& s) { return QString::fromStdU16String(s); }

AccessibleControl* Accessible(const QtControl& control) {
  return dynamic_cast<AccessibleControl*>(control.shared().get());
}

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
class ControlAccessible : public QAccessibleWidget,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  ControlAccessible(QWidget* shown, QtControl& control)
      : QAccessibleWidget(shown, RoleOf(control)), control_(&control), announced_(Face()) {}

  bool isValid() const override {
    if (!QAccessibleWidget::isValid() || control_.isNull()) return false;
    // A control hides behind its face when it has one.
    return widget() != control_.data() || FaceOf(*control_) == control_.data();
  }

  // No constituent is a child.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (IsText()) {
      if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
      if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    } else if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    const AccessibleFace face = Face();
    if (t == QAccessible::Name && !face.name.empty()) return Q(face.name);
    if (t == QAccessible::Value) return Q(face.text);
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (control_.isNull()) return s;
    const QWidget* focus = QApplication::focusWidget();
    s.focusable = control_->focusPolicy() != Qt::NoFocus;
    s.focused = focus != nullptr && (focus == widget() || widget()->isAncestorOf(focus));
    if (IsText()) {
      const bool readOnly = Face().readOnly;
      s.editable = !readOnly;
      s.readOnly = readOnly;
    }
    return s;
  }

  // QAccessibleValueInterface: the bar shows progress; the user does not set it.
  QVariant currentValue() const override { return Face().value; }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return Face().maximum; }
  QVariant minimumValue() const override { return Face().minimum; }
  QVariant minimumStepSize() const override { return 1; }

  // QAccessibleTextInterface: the text, with the caret of the open line edit that holds it.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override {
    const QLineEdit* edit = OpenLineEdit();
    return edit != nullptr ? edit->cursorPosition() : 0;
  }
  void setCursorPosition(int position) override {
    if (QLineEdit* edit = OpenLineEdit()) edit->setCursorPosition(position);
  }
  QString text(int start, int end) const override {
    const QString all = Q(Face().text);
    if (start < 0 || end < start || start > all.size()) return {};
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Face().text.size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // QAccessibleEditableTextInterface: every edit sets the whole text, as the control's own
  // assignment; what the control refuses goes to the host's error hook and changes nothing.
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    QString all = Q(Face().text);
    if (control_.isNull() || start < 0 || end < start || end > all.size()) return;
    const QPointer<QtControl> control = control_;
    const std::shared_ptr<UserControl> keep = control->shared();
    try {
      Accessible(*control)->AccessibleText(all.replace(start, end - start, text).toStdU16String());
    } catch (const platform::RuntimeError& error) {
      if (control) control->host().onError(*control, "AccessibleText", error);
    }
  }

  // Sends the events for what changed since the last call.
  void Announce() {
    const AccessibleFace now = Face();
    const AccessibleFace was = std::exchange(announced_, now);
    QObject* object = widget();
    if (now.name != was.name) {
      QAccessibleEvent event(object, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&event);
    }
    if (now.readOnly != was.readOnly) {
      QAccessible::State changed;
      changed.readOnly = changed.editable = true;
      QAccessibleStateChangeEvent event(object, changed);
      QAccessible::updateAccessibility(&event);
    }
    if (IsText()) {
      if (now.text != was.text) AnnounceText(object, Q(was.text), Q(now.text));
    } else if (now.value != was.value) {  // as QProgressBar: a new value, not a new range
      QAccessibleValueChangeEvent event(object, now.value);
      QAccessible::updateAccessibility(&event);
    }
  }

 private:
  static QAccessible::Role RoleOf(const QtControl& control) {
    return Accessible(control)->Role() == AccessibleRole::ProgressBar ? QAccessible::ProgressBar
                                                                      : QAccessible::EditableText;
  }
  bool IsText() const { return role() == QAccessible::EditableText; }

  // What the control shows; a constituent that cannot be read shows nothing.
  AccessibleFace Face() const {
    AccessibleFace face;
    if (control_.isNull()) return face;
    platform::PassOver([&] { face = Accessible(*control_)->Accessible(); });
    return face;
  }

  // The control's line edit while it is open and holds the text shown.
  QLineEdit* OpenLineEdit() const {
    if (control_.isNull()) return nullptr;
    const QString shown = Q(Face().text);
    for (QLineEdit* edit : control_->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
      if (edit->isVisible() && edit->text() == shown) return edit;
    return nullptr;
  }

  // As a line edit tells of its changes: what was inserted, removed or replaced, and where.
  static void AnnounceText(QObject* object, const QString& was, const QString& now) {
    qsizetype head = 0;
    while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
    qsizetype tail = 0;
    while (tail < was.size() - head && tail < now.size() - head &&
           was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
      ++tail;
    const int at = static_cast<int>(head);
    const QString removed = was.mid(head, was.size() - head - tail);
    const QString inserted = now.mid(head, now.size() - head - tail);
    if (removed.isEmpty()) {
      QAccessibleTextInsertEvent event(object, at, inserted);
      QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
      QAccessibleTextRemoveEvent event(object, at, removed);
      QAccessible::updateAccessibility(&event);
    } else {
      QAccessibleTextUpdateEvent event(object, at, removed, inserted);
      QAccessible::updateAccessibility(&event);
    }
  }

  QPointer<QtControl> control_;
  AccessibleFace announced_;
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
  if (now == nullptr || !QAccessible::isActive()) return;
  QtControl* control = OwningControl(*now);
  if (control == nullptr) return;
  const QPointer<QWidget> face = FaceOf(*control);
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
