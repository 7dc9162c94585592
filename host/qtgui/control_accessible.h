// A control's one accessible object on either Qt toolkit, read from the control itself
// (host::AccessibleControl): a progress bar (value, range, and the shown percentage as value text)
// or an editable text (named by its caption, its text, read-only while locked, set through
// QAccessibleEditableTextInterface as the control's own assignment). It tells assistive technology
// of every change as Qt's own controls do: a value change event as QProgressBar sends, text
// insert, remove and update events as QLineEdit sends, a name change and a read-only change.
//
// `Base` is the toolkit's accessible class for the object the control stands at (a widget, a
// Qt Quick item), which knows its place in the tree; `Control` is the host's control (a QObject
// with a QtSite). The toolkit supplies the focus and the open editor's caret.
#pragma once

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

#include "host/accessible.h"
#include "platform/error.h"

namespace host::qtgui {

inline QString Q(const platform::BStr& s) { return QString::fromStdU16String(s); }

// As a line edit tells of a change of its text: what was inserted, removed or replaced, and where.
void AnnounceText(QObject* object, const QString& was, const QString& now);

// What the control shows; a constituent that cannot be read shows nothing.
AccessibleFace FaceOf(AccessibleControl* control);

template <class Control>
AccessibleControl* AccessibleOf(const Control& control) {
  return dynamic_cast<AccessibleControl*>(control.shared().get());
}

template <class Base, class Control>
class ControlAccessible : public Base,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  template <class... BaseArgs>
  explicit ControlAccessible(Control& control, BaseArgs&&... args)
      : Base(std::forward<BaseArgs>(args)...), control_(&control), announced_(Face()) {}

  // Where the focus is, for the toolkit to say: in the control or one of its constituents, and
  // whether the control takes it at all.
  virtual bool Focused() const = 0;
  virtual bool Focusable() const = 0;
  // The caret of the open editor that shows the text; 0 when none is open.
  virtual int Cursor() const { return 0; }
  virtual void SetCursor(int) {}
  // Whether the toolkit tells of each new value itself.
  virtual bool ToldOfValues() const { return false; }

  // No constituent is a child.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QAccessible::Role role() const override { return RoleOf(*control_); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (IsText()) {
      if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
      // A locked field takes no edits: a reader finds nothing to edit rather than an edit that
      // seems to succeed and changes nothing.
      if (type == QAccessible::EditableTextInterface && !Face().readOnly)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    } else if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return Base::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    const AccessibleFace face = Face();
    if (t == QAccessible::Name && !face.name.empty()) return Q(face.name);
    if (t == QAccessible::Value) return Q(face.text);
    return Base::text(t);
  }
  // A reader that sets the value text of an editable text (Qt's fallback when it finds no
  // editable text) edits it as replaceText does; nothing else is set from outside.
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value && IsText()) Edit(text);
  }

  QAccessible::State state() const override {
    QAccessible::State s = Base::state();
    if (control_.isNull()) return s;
    s.focusable = Focusable();
    s.focused = Focused();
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

  // QAccessibleTextInterface: the text, with the caret of the open editor that holds it.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return Cursor(); }
  void setCursorPosition(int position) override { SetCursor(position); }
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
    if (start < 0 || end < start || end > all.size()) return;
    Edit(all.replace(start, end - start, text));
  }

  // Sends the events for what changed since the last call.
  void Announce() {
    const AccessibleFace now = Face();
    const AccessibleFace was = std::exchange(announced_, now);
    QObject* object = this->object();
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
    } else if (now.value != was.value && !ToldOfValues()) {  // as QProgressBar: a new value, not a new range
      QAccessibleValueChangeEvent event(object, now.value);
      QAccessible::updateAccessibility(&event);
    }
  }

 protected:
  static QAccessible::Role RoleOf(const Control& control) {
    const AccessibleControl* accessible = AccessibleOf(control);
    return accessible != nullptr && accessible->Role() == AccessibleRole::EditableText ? QAccessible::EditableText
                                                                                       : QAccessible::ProgressBar;
  }
  bool IsText() const { return !control_.isNull() && RoleOf(*control_) == QAccessible::EditableText; }
  AccessibleFace Face() const { return control_.isNull() ? AccessibleFace{} : FaceOf(AccessibleOf(*control_)); }

  QPointer<Control> control_;

 private:
  void Edit(const QString& text) {
    if (control_.isNull()) return;
    const QPointer<Control> control = control_;
    [[maybe_unused]] const auto keep = control->shared();  // alive through the edit
    try {
      AccessibleOf(*control)->AccessibleText(text.toStdU16String());
    } catch (const platform::RuntimeError& error) {
      if (control) control->Report("AccessibleText", error);
    }
  }

  AccessibleFace announced_;
};

}  // namespace host::qtgui
