// Assistive technology as the Qt tests see it: Qt's accessibility switched on, as a screen reader
// switches it on, and every event Qt sends recorded. One at a time; the tests link Qt6::GuiPrivate.
#pragma once

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <stdexcept>
#include <vector>

namespace desklets::testing {

// The accessible object of a widget, and the whole text of one that has text.
inline QAccessibleInterface& AccessibleOf(QWidget& widget) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&widget);
  if (a == nullptr) throw std::logic_error("no accessible object for a widget");
  return *a;
}
inline QString AccessibleText(QAccessibleInterface& a) {
  return a.textInterface()->text(0, a.textInterface()->characterCount());
}

struct AccessibleEventSeen {
  QAccessible::Event type;
  QPointer<QObject> object;
  int position = -1;  // text events
  QString removed;
  QString inserted;
  QVariant value;  // value changes
};

class AccessibilityEvents {
 public:
  AccessibilityEvents() {
    seen_ = &events;
    previous_ = QAccessible::installUpdateHandler(Record);
    SetActive(true);
  }
  ~AccessibilityEvents() {
    SetActive(false);
    QAccessible::installUpdateHandler(previous_);
    seen_ = nullptr;
  }
  AccessibilityEvents(const AccessibilityEvents&) = delete;
  AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

  // The events of one kind, in order.
  std::vector<AccessibleEventSeen> Of(QAccessible::Event type) const {
    std::vector<AccessibleEventSeen> of;
    for (const auto& e : events)
      if (e.type == type) of.push_back(e);
    return of;
  }

  // The objects of the focus events a reader is told of, in order: those of an object it can
  // read (Qt's bridge tells of the others as a focus on nothing).
  std::vector<QObject*> FocusOfReadable() const {
    std::vector<QObject*> of;
    for (const auto& e : Of(QAccessible::Focus)) {
      QAccessibleInterface* a = e.object ? QAccessible::queryAccessibleInterface(e.object) : nullptr;
      if (a != nullptr && a->isValid()) of.push_back(e.object);
    }
    return of;
  }

  std::vector<AccessibleEventSeen> events;

 private:
  static void SetActive(bool active) {
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
      platform->setActive(active);
  }
  static void Record(QAccessibleEvent* event) {
    if (seen_ == nullptr) return;
    AccessibleEventSeen e{event->type(), event->object(), -1, {}, {}, {}};
    switch (event->type()) {
      case QAccessible::TextInserted: {
        const auto* t = static_cast<QAccessibleTextInsertEvent*>(event);
        e.position = t->changePosition();
        e.inserted = t->textInserted();
        break;
      }
      case QAccessible::TextRemoved: {
        const auto* t = static_cast<QAccessibleTextRemoveEvent*>(event);
        e.position = t->changePosition();
        e.removed = t->textRemoved();
        break;
      }
      case QAccessible::TextUpdated: {
        const auto* t = static_cast<QAccessibleTextUpdateEvent*>(event);
        e.position = t->changePosition();
        e.removed = t->textRemoved();
        e.inserted = t->textInserted();
        break;
      }
      case QAccessible::ValueChanged: e.value = static_cast<QAccessibleValueChangeEvent*>(event)->value(); break;
      default: break;
    }
    seen_->push_back(e);
  }

  static inline std::vector<AccessibleEventSeen>* seen_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace desklets::testing
