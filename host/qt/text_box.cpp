#include "host/qt/text_box.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <utility>

#include "host/keys.h"
#include "host/qt/key_events.h"
#include "host/qt/qt_control.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::qt {

using platform::Variant;

namespace {

QString Q(const BStr& s) { return QString::fromStdU16String(s); }

class EditWidget : public QLineEdit {
 public:
  EditWidget(QtControl& owner, std::string name) : QLineEdit(&owner), owner_(owner), name_(std::move(name)) {
    connect(this, &QLineEdit::textChanged, this, [this] { owner_.Fire(name_, "Change"); });
  }

 protected:
  // KeyDown, then KeyPress with the character, which the handlers may change (0 drops the
  // key), then the line edit acts on the character they left.
  void keyPressEvent(QKeyEvent* e) override {
    const std::int16_t code = KeyCodeOf(*e);
    if (code != 0) {
      Variant keyCode = Variant::Integer(code), shift = Variant::Integer(ShiftOf(e->modifiers()));
      Variant* const down[] = {&keyCode, &shift};
      owner_.Fire(name_, "KeyDown", down);
    }
    const QString text = e->text();
    if (text.size() != 1) {
      QLineEdit::keyPressEvent(e);
      return;
    }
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
    e->accept();
    // The key the user typed is the line edit's own, with its cursor and selection.
    if (left == typed) {
      QLineEdit::keyPressEvent(e);
      return;
    }
    switch (KeyEffectOf(left, isReadOnly())) {
      case KeyEffect::Backspace: backspace(); break;
      case KeyEffect::Insert: insert(QString(QChar(left))); break;
      case KeyEffect::None: break;
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    QLineEdit::keyReleaseEvent(e);
    const std::int16_t code = KeyCodeOf(*e);
    if (e->isAutoRepeat() || code == 0) return;
    Variant keyCode = Variant::Integer(code), shift = Variant::Integer(ShiftOf(e->modifiers()));
    Variant* const up[] = {&keyCode, &shift};
    owner_.Fire(name_, "KeyUp", up);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    owner_.Fire(name_, "DblClick");
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (FromOutside(e->reason())) owner_.Fire(name_, "LostFocus");
  }

 private:
  QtControl& owner_;
  std::string name_;
};

}  // namespace

QtTextBox::QtTextBox(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {
  edit_ = new EditWidget(owner, design.name);
  // Drawn in place over its label, as one line of text; a frame would not fit a line's height.
  edit_->setFrame(false);
  Adopt(edit_);
}

void QtTextBox::ApplyDesign(const ConstituentDesign& design) {
  {
    const QSignalBlocker quiet(edit_);
    QtConstituent::ApplyDesign(design);
  }
  edit_->setReadOnly(locked != 0);
  // A palette of its own only when the colour differs: each one costs a widget some memory.
  const QColor base = ColorOf(backColor, owner_.palette());
  if (edit_->palette().color(QPalette::Base) != base) {
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, base);
    edit_->setPalette(palette);
  }
  edit_->setFont(FontFrom(font));
}

bool QtTextBox::ApplySetting(const Setting& s) {
  if (s.name != "Text") return TextBoxConstituent::ApplySetting(s);
  edit_->setText(Q(platform::ToString(s.value)));
  return true;
}

BStr QtTextBox::Text() { return edit_->text().toStdU16String(); }
void QtTextBox::Text(const BStr& value) { edit_->setText(Q(value)); }

void QtTextBox::Locked(std::int16_t value) {
  TextBoxConstituent::Locked(value);
  edit_->setReadOnly(value != 0);
}

void QtTextBox::BackColor(std::int32_t value) {
  TextBoxConstituent::BackColor(value);
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, ColorOf(value, owner_.palette()));
  edit_->setPalette(palette);
}

void QtTextBox::FontSize(float value) {
  if (!(value > 0)) platform::Raise(platform::kInvalidPropertyValue);
  TextBoxConstituent::FontSize(value);
  edit_->setFont(FontFrom(font));
}

}  // namespace host::qt
