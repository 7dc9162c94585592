#include "host/quick/text_box.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include "host/keys.h"
#include "host/qtgui/colours.h"
#include "host/qtgui/key_events.h"
#include "host/quick/relay.h"
#include "platform/error.h"

namespace host::quick {

namespace {

// Sits before the TextInput: the key sequence of the shared text box, the double click and the
// focus leaving.
class InputFilter : public QObject {
 public:
  InputFilter(QuickControl& owner, QuickTextBox& box, QQuickItem* input)
      : QObject(input), owner_(owner), box_(box), input_(input) {
    input->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (passing_) return false;
    switch (e->type()) {
      case QEvent::KeyPress: return KeyPress(static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: qtgui::ReleaseKey(box_, *static_cast<QKeyEvent*>(e)); return false;
      case QEvent::MouseButtonDblClick:
        Pass(e);
        owner_.Fire(box_.name(), event::kDblClick);
        return true;
      case QEvent::FocusOut:
        if (FromOutside(static_cast<QFocusEvent*>(e)->reason())) {
          Pass(e);
          owner_.Fire(box_.name(), event::kLostFocus);
          return true;
        }
        return false;
      default: return false;
    }
  }

 private:
  void Pass(QEvent* e) {
    const QScopedValueRollback passing(passing_, true);
    QCoreApplication::sendEvent(input_, e);
  }

  // The typing sequence; the TextInput acts on the character the handlers left.
  bool KeyPress(QKeyEvent* e) {
    const auto left =
        qtgui::PressKey(box_, *e, [this](const auto& error) { owner_.Report(box_.name() + "_KeyPress", error); });
    if (input_ == nullptr) return true;  // a handler let go of the field
    if (!left) return false;
    switch (KeyEffectOf(*left, input_->property("readOnly").toBool())) {
      case KeyEffect::Backspace: Send(Qt::Key_Backspace, kBackspace); break;
      case KeyEffect::Insert: Send(Qt::Key_unknown, *left); break;
      case KeyEffect::None: break;
    }
    return true;
  }
  void Send(int key, char16_t character) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(character)));
    Pass(&press);
  }

  QuickControl& owner_;
  QuickTextBox& box_;
  QPointer<QQuickItem> input_;
  bool passing_ = false;
};

}  // namespace

QuickTextBox::QuickTextBox(QuickControl& owner, const ConstituentDesign& design)
    : QuickEditor(owner, design, "TextBox") {}

void QuickTextBox::Made(QQuickItem&) {
  ShowText();
  ShowLook();
  OnChange(input_, "text", [this] { Edited(input_->property("text").toString().toStdU16String()); });
  new InputFilter(owner_, *this, input_);
}

void QuickTextBox::ShowLook() {
  if (input_ == nullptr) return;
  input_->setProperty("readOnly", locked != 0);
  input_->setProperty("font", qtgui::FontFrom(font));
  item()->setProperty("color", qtgui::ColorOf(backColor, QGuiApplication::palette()));
}

// The text as it is: the TextInput tells its edits back (Edited), which makes no change of it.
void QuickTextBox::ShowText() {
  if (input_ != nullptr) input_->setProperty("text", QString::fromStdU16String(text));
}

}  // namespace host::quick
