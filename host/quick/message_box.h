// A message box of the Qt Quick host: a dialog drawn in the window of the control that asked for
// it. While it is open it covers the whole window, dimmed, and takes every click and key, so
// nothing else in that window can be used. A click on a button, Return (the first button) or
// Escape (the last) answers it. exec() waits for the answer (a control in no window gets a small
// window of its own); open() shows it and returns at once.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QQuickWindow;

namespace host::quick {

class MessageBox {
 public:
  // A button's text and the answer it gives (1 OK, 2 Cancel, ...).
  using Button = std::pair<QString, int>;

  MessageBox(QQuickItem* over, QString title, QString text, std::vector<Button> buttons);
  ~MessageBox();
  MessageBox(const MessageBox&) = delete;
  MessageBox& operator=(const MessageBox&) = delete;

  const QString& title() const { return title_; }
  const QString& text() const { return text_; }
  const std::vector<Button>& buttons() const { return buttons_; }

  // Shows the dialog and returns once it is answered, with the answer. Events go on being
  // handled meanwhile, as in any modal dialog.
  int exec();
  // Shows the dialog in the control's window and returns at once; it goes when answered, and its
  // answer goes nowhere. Not while the same text is shown there already. False, showing nothing,
  // when the control is in no window.
  bool open();
  QQuickItem* over() const { return over_; }
  QQuickWindow* window() const;
  // Closes the shown dialog with this answer; before exec(), exec() returns it at once.
  void answer(int value);
  // The dialog's item while it is shown; null otherwise.
  QQuickItem* item() const { return item_; }

 private:
  QPointer<QQuickItem> over_;
  QString title_, text_;
  std::vector<Button> buttons_;
  std::optional<int> answer_;
  QPointer<QQuickItem> item_;
  std::unique_ptr<QQuickWindow> ownWindow_;
  std::function<void()> quit_;
};

}  // namespace host::quick
