// The demo's window on Qt Quick (DemoWindow.qml): the same controls as the Widgets window, made of
// the QML module's Gaugelet and Fieldlet, loaded by `import Desklets` as any QML application
// loads them. The message boxes the controls ask for come up as the module's dialogs in the
// window; on its own the demo pictures each one and answers it with Return, as a person would.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "tools/demo/shown_box.h"

class QQuickItem;

namespace demo {

class QuickDemo : public QObject {
  Q_OBJECT
  // The last message box, for the window's log.
  Q_PROPERTY(QString lastBoxText READ lastBoxText)
  Q_PROPERTY(QString lastBoxAnswer READ lastBoxAnswer)

 public:
  // `importPath` is the folder that holds the QML module Desklets.
  explicit QuickDemo(const QString& importPath);
  ~QuickDemo() override;
  QuickDemo(const QuickDemo&) = delete;
  QuickDemo& operator=(const QuickDemo&) = delete;

  // Makes the window; gives what went wrong (the QML errors), or nothing.
  QString Load();
  QQuickWindow* window() const { return window_; }

  // Each message box is pictured and answered by its first button, as Return answers it.
  void AnswerBoxesOnItsOwn() { onItsOwn_ = true; }
  const std::vector<ShownBox>& boxes() const { return boxes_; }

  // The bar's value set as the user sets it, with what came of it in the log.
  void SetBarValue(int value, const QString& how);
  // A left click in the middle of the item, sent to the window as a mouse would.
  void Click(QQuickItem& item);
  QQuickItem& Item(const char* name) const;  // "progress", "name" or "date"

  // What the window shows, in a few lines of text, as the Widgets window describes itself.
  QStringList Describe() const;
  QStringList LogLines() const;

  QString lastBoxText() const { return boxes_.empty() ? QString() : boxes_.back().text; }
  QString lastBoxAnswer() const { return boxes_.empty() ? QString() : boxes_.back().answer; }

  // The window's handler of DeskletsHost.messageBox.
  Q_INVOKABLE void boxCameUp(QObject* box, const QString& doing);

 private:
  void PictureAndAnswer(std::size_t index);
  void AnswerShownBoxes();
  QString FieldShows(const char* name) const;

  QQmlEngine engine_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<QObject> root_;
  bool onItsOwn_ = false;
  std::vector<ShownBox> boxes_;
  std::vector<std::size_t> unanswered_;  // boxes whose dialog is shown, to picture and answer
};

// A sample of what a user does on the Qt Quick window, as on the Widgets window: a refused value,
// a value the bar takes, a name typed into the name field, and the date field opened.
void ShowSample(QuickDemo& demo);

}  // namespace demo
