// What assistive technology sees: the bar as a progress bar with its value, range and shown
// percentage; the field as an editable text named by its caption.
#include <QAccessibleWidget>

#include <mutex>

#include "widgets/holder.h"

namespace desklets {

namespace {

// Reports the bar with the progress bar role and offers the value interface on top of the widget's
// own interfaces.
class GaugeletAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeletAccessible(GaugeletWidget* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Casting to the value interface base yields that base's address inside this object, which
    // differs from this under multiple inheritance.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // The Value text is what the bar shows, not its number.
    if (t == QAccessible::Value) return bar()->text();
    return QAccessibleWidget::text(t);
  }

  // The bar shows progress; the user does not set it.
  QVariant currentValue() const override { return bar()->value(); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return bar()->maximum(); }
  QVariant minimumValue() const override { return bar()->minimum(); }
  QVariant minimumStepSize() const override { return 0; }

 private:
  GaugeletWidget* bar() const { return static_cast<GaugeletWidget*>(widget()); }
};

class FieldletAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit FieldletAccessible(FieldletWidget* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return field()->caption();
    if (t == QAccessible::Value) return field()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Editable and read-only are always opposite, both following isLocked.
    s.editable = !field()->isLocked();
    s.readOnly = field()->isLocked();
    return s;
  }

  // QAccessibleTextInterface: the text, without selections or a cursor of its own.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  // The cursor position is always 0, and setting it does nothing.
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString all = field()->text();
    // A negative start, an end before the start, or a start past the end gives empty text; an end
    // past the end is cut by mid, so on "LI" text(1, 5) gives "I".
    if (start < 0 || end < start || start > all.size()) return {};
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(field()->text().size()); }
  QRect characterRect(int) const override { return {}; }
  // -1 reports that no character lies at the point.
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // QAccessibleEditableTextInterface: edits through the text property; a locked field takes none.
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  // Both are replacements: insert replaces an empty range, so insertText(2, "X") on "LI" gives
  // "LIX".
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    QString all = field()->text();
    // Unlike text(), an end past the text is refused rather than cut, and a locked field ignores
    // every edit.
    if (field()->isLocked() || start < 0 || end < start || end > all.size()) return;
    field()->setText(all.replace(start, end - start, text));
  }

 private:
  FieldletWidget* field() const { return static_cast<FieldletWidget*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  // Matched by class name: each of the two widget classes gets its own interface, and any other
  // class gets nullptr so another factory can answer.
  if (className == QLatin1String(GaugeletWidget::staticMetaObject.className()))
    return new GaugeletAccessible(static_cast<GaugeletWidget*>(object));
  if (className == QLatin1String(FieldletWidget::staticMetaObject.className()))
    return new FieldletAccessible(static_cast<FieldletWidget*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  // call_once installs the factory once, however many times and from however many threads this is
  // called.
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(Factory); });
}

}  // namespace desklets
