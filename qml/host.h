// The host of the QML module's controls: one Qt Quick host for the process, and DeskletsHost, the
// QML singleton through which an application answers or replaces message boxes and hears of
// errors, as the widgets' Host does.
//
//   Connections {
//       target: DeskletsHost
//       function onMessageBox(box) { console.log(box.text); box.answer(1) }   // not shown
//   }
//
// A message box no handler answers is shown as a dialog in the control's window, without waiting
// for it: the set that brought it up returns at once, having changed nothing. With no window, or
// on a platform no one sees (offscreen) with no handler of messageBox, it is a warning naming the
// file and line of the QML that made the set.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <string_view>

#include "host/qtgui/face_holder.h"
#include "host/quick/quick_host.h"

class QJSEngine;
class QQmlEngine;

namespace desklets::quick {

// A message box a control asked for, while handlers of DeskletsHost.messageBox look at it.
class MessageBoxRequest : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(MessageBoxRequest)
  QML_UNCREATABLE("Message boxes come from the controls")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(QList<int> answers READ answers CONSTANT)
  Q_PROPERTY(bool answered READ answered CONSTANT)

 public:
  explicit MessageBoxRequest(host::quick::MessageBox& box);
  QString title() const;
  QString text() const;
  QList<int> answers() const;  // what each button answers: 1 OK, 2 Cancel, ...
  bool answered() const { return answered_; }
  int answer() const { return answer_; }

  // Answers the box: it is not shown, and the control gets this answer.
  Q_INVOKABLE void answer(int value);

 private:
  host::quick::MessageBox& box_;
  bool answered_ = false;
  int answer_ = 0;
};

class DeskletsHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit DeskletsHost(QObject* parent = nullptr);
  ~DeskletsHost() override;
  static DeskletsHost* create(QQmlEngine*, QJSEngine*);
  bool hearsErrors() const { return isSignalConnected(QMetaMethod::fromSignal(&DeskletsHost::error)); }
  bool hearsMessageBoxes() const { return isSignalConnected(QMetaMethod::fromSignal(&DeskletsHost::messageBox)); }

 Q_SIGNALS:
  // A control asks for a message box; a handler that calls box.answer() replaces the dialog.
  void messageBox(desklets::quick::MessageBoxRequest* box);
  // A property set or an event handler of a control ended with a run-time error.
  void error(QQuickItem* item, const QString& where, int number, const QString& description);
};

// The process's host and the listeners of its controls.
struct ItemHost {
  host::quick::QuickHost quick;
  host::qtgui::HoldersOf<host::quick::QuickControl> listeners;

  static ItemHost& Instance();
  void Report(host::quick::QuickControl& control, const std::string& where, const platform::RuntimeError& e);
  // A message box no one will answer: a warning.
  void Unanswered(const host::quick::MessageBox& box);

 private:
  ItemHost();
};

}  // namespace desklets::quick
