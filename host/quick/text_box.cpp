#include "host/quick/text_box.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <string>

#include "host/keys.h"
#include "host/qtgui/colours.h"
#include "host/qtgui/key_events.h"
#include "host/quick/relay.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::quick {

using platform::Variant;

namespace {

constexpr char kTextBoxQml[] = R"(
import QtQuick
Rectangle {
    property alias input: input
    TextInput {
        id: input
        anchors.fill: parent
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
    }
}
)";

// Sits before the TextInput: the key sequence of the shared text box, the double click and the
// focus leaving.
class InputFilter : public QObject {
 public:
  InputFilter(QuickControl& owner, std::string name, QQuickItem* input)
      : QObject(input), owner_(owner), name_(std::move(name)), input_(input) {
    input->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (passing_) return false;
    switch (e->type()) {
      case QEvent::KeyPress: return KeyPress(static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: KeyRelease(static_cast<QKeyEvent*>(e)); return false;
      case QEvent::MouseButtonDblClick:
        Pass(e);
        owner_.Fire(name_, "DblClick");
        return true;
      case QEvent::FocusOut:
        if (FromOutside(static_cast<QFocusEvent*>(e)->reason())) {
          Pass(e);
          owner_.Fire(name_, "LostFocus");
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

  // KeyDown, then KeyPress with the character, which the handlers may change (0 drops the key),
  // then the TextInput acts on the character they left.
  bool KeyPress(QKeyEvent* e) {
    const std::int16_t code = qtgui::KeyCodeOf(*e);
    if (code != 0) {
      Variant keyCode = Variant::Integer(code), shift = Variant::Integer(qtgui::ShiftOf(e->modifiers()));
      Variant* const down[] = {&keyCode, &shift};
      owner_.Fire(name_, "KeyDown", down);
    }
    const QString text = e->text();
    if (text.size() != 1 || input_ == nullptr) return false;
    const char16_t typed = text[0].unicode();
    Variant keyAscii = Variant::Integer(static_cast<std::int16_t>(typed));
    Variant* const press[] = {&keyAscii};
    owner_.Fire(name_, "KeyPress", press);
    char16_t left = typed;
    try {
      left = static_cast<char16_t>(static_cast<std::uint16_t>(KeyArgument(keyAscii)));
    } catch (const platform::RuntimeError& error) {
      owner_.host().onError(owner_, name_ + "_KeyPress", error);
      left = 0;
    }
    if (input_ == nullptr) return true;  // a handler let go of the field
    // The key the user typed is the TextInput's own, with its cursor and selection.
    if (left == typed) return false;
    switch (KeyEffectOf(left, input_->property("readOnly").toBool())) {
      case KeyEffect::Backspace: {
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(kBackspace)));
        Pass(&back);
        break;
      }
      case KeyEffect::Insert: {
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(left)));
        Pass(&insert);
        break;
      }
      case KeyEffect::None: break;
    }
    return true;
  }

  void KeyRelease(QKeyEvent* e) {
    const std::int16_t code = qtgui::KeyCodeOf(*e);
    if (e->isAutoRepeat() || code == 0) return;
    Variant keyCode = Variant::Integer(code), shift = Variant::Integer(qtgui::ShiftOf(e->modifiers()));
    Variant* const up[] = {&keyCode, &shift};
    owner_.Fire(name_, "KeyUp", up);
  }

  QuickControl& owner_;
  std::string name_;
  QPointer<QQuickItem> input_;
  bool passing_ = false;
};

}  // namespace

QuickTextBox::QuickTextBox(QuickControl& owner, const ConstituentDesign& design) : QuickConstituent(owner, design) {}

QQuickItem* QuickTextBox::input() {
  Realize();
  return input_;
}

void QuickTextBox::Realize() {
  if (item() != nullptr) return;
  QQuickItem* box = MakeItem(owner_, "TextBox", kTextBoxQml);
  Adopt(box);
  input_ = box->property("input").value<QQuickItem*>();
  input_->setProperty("text", QString::fromStdU16String(text_));
  text_.clear();
  Apply();
  box->setVisible(visible);
  Place();
  OnChange(input_, "text", [this] { owner_.Fire(name(), "Change"); });
  new InputFilter(owner_, name(), input_);
}

void QuickTextBox::Focus() {
  Realize();
  input_->forceActiveFocus(Qt::OtherFocusReason);
}

void QuickTextBox::Apply() {
  if (input_ == nullptr) return;
  input_->setProperty("readOnly", locked != 0);
  input_->setProperty("font", qtgui::FontFrom(font));
  item()->setProperty("color", qtgui::ColorOf(backColor, QGuiApplication::palette()));
}

bool QuickTextBox::ApplySetting(const Setting& s) {
  if (s.name != "Text") return TextBoxConstituent::ApplySetting(s);
  // Design-time text is not a change the control hears of.
  if (input_ != nullptr) platform::Raise(platform::kInvalidCall, "Design-time text after the box was made");
  text_ = platform::ToString(s.value);
  return true;
}

BStr QuickTextBox::Text() {
  if (input_ == nullptr) return text_;
  return input_->property("text").toString().toStdU16String();
}

void QuickTextBox::Text(const BStr& value) {
  if (input_ != nullptr) {
    input_->setProperty("text", QString::fromStdU16String(value));  // Change comes from the TextInput
    return;
  }
  if (value == text_) return;
  text_ = value;
  owner_.Fire(name(), "Change");
}

void QuickTextBox::Locked(std::int16_t value) {
  TextBoxConstituent::Locked(value);
  Apply();
}

void QuickTextBox::BackColor(std::int32_t value) {
  TextBoxConstituent::BackColor(value);
  Apply();
}

void QuickTextBox::FontSize(float value) {
  if (!(value > 0)) platform::Raise(platform::kInvalidPropertyValue);
  TextBoxConstituent::FontSize(value);
  Apply();
}

}  // namespace host::quick
