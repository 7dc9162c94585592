/*
 * Finds the single span where the old and new text differ and sends it as one accessible insert,
 * remove or update event; reads a control's accessible face.
 */
#include "host/qtgui/control_accessible.h"

namespace host::qtgui {

void AnnounceText(QObject* object, const QString& was, const QString& now) {
  qsizetype head = 0;
  while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
  qsizetype tail = 0;
  // Tail counts the shared suffix, but only within what follows head, so the two never overlap.
  // Example: "abc" to "abxc" gives head 2 and tail 1, so "x" is inserted at 2.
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

AccessibleFace FaceOf(AccessibleControl* control) {
  AccessibleFace face;
  // A null control leaves the face default-constructed.
  if (control != nullptr) platform::PassOver([&] { face = control->Accessible(); });
  return face;
}

}  // namespace host::qtgui
