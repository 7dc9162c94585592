#include "host/qt/text_box.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <utility>

#include "host/keys.h"
#include "host/qt/qt_control.h"
#include "host/qtgui/key_events.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::qt {

using platform::Variant;

namespace {

class EditWidget : public QLineEdit {
 public:
  EditWidget(QtControl& owner, QtTextBox& box) : QLineEdit(&owner), owner_(owner), box_(box) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { box_.Edited(text.toStdU16String()); });
  }

  // The host's limit on the text, set before the box first shows or takes a key, or before it is
  // given a text longer than that (`length`): setting it lays the text out, which a box never shown
  // (a field at rest) does not need.
  void Limit(qsizetype length = -1) {
    const auto& most = owner_.host().textBoxMaxLength;
    if (limited_ || !most || (length >= 0 && length <= *most)) return;
    limited_ = true;
    setMaxLength(*most);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    Limit();
    QLineEdit::showEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    Limit();
    QLineEdit::inputMethodEvent(e);
  }
  // The typing sequence; the line edit acts on the character the handlers left.
  void keyPressEvent(QKeyEvent* e) override {
    Limit();
    const auto left =
        qtgui::PressKey(box_, *e, [this](const auto& error) { owner_.Report(box_.name() + "_KeyPress", error); });
    if (!left) return QLineEdit::keyPressEvent(e);
    e->accept();
    switch (KeyEffectOf(*left, isReadOnly())) {
      case KeyEffect::Backspace: backspace(); break;
      case KeyEffect::Insert: insert(QString(QChar(*left))); break;
      case KeyEffect::None: break;
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    QLineEdit::keyReleaseEvent(e);
    qtgui::ReleaseKey(box_, *e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    owner_.Fire(box_.name(), event::kDblClick);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (FromOutside(e->reason())) owner_.Fire(box_.name(), event::kLostFocus);
  }

 private:
  QtControl& owner_;
  QtTextBox& box_;
  bool limited_ = false;
};

}  // namespace

QtTextBox::QtTextBox(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {
  edit_ = new EditWidget(owner, *this);
  // Drawn in place over its label, as one line of text; a frame would not fit a line's height.
  edit_->setFrame(false);
  Adopt(edit_);
}

void QtTextBox::ApplyDesign(const ConstituentDesign& design) {
  QtConstituent::ApplyDesign(design);
  ShowLook();
}

void QtTextBox::ShowLook() {
  edit_->setReadOnly(locked != 0);
  // A palette of its own only when the colour differs: each one costs a widget some memory.
  const QColor base = qtgui::ColorOf(backColor, owner_.palette());
  if (edit_->palette().color(QPalette::Base) != base) {
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, base);
    edit_->setPalette(palette);
  }
  edit_->setFont(qtgui::FontFrom(font));
}

void QtTextBox::ShowText() {
  const QSignalBlocker quiet(edit_);
  const QString shown = QString::fromStdU16String(text);
  static_cast<EditWidget*>(edit_)->Limit(shown.size());
  edit_->setText(shown);
}

}  // namespace host::qt
