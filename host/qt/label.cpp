#include "host/qt/label.h"

#include <QLabel>
#include <QMouseEvent>

#include <string>
#include <utility>

#include "host/qt/qt_control.h"
#include "platform/error.h"

namespace host::qt {

namespace {

class LabelWidget : public QLabel {
 public:
  LabelWidget(QtControl& owner, std::string name) : QLabel(&owner), owner_(owner), name_(std::move(name)) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    if (std::exchange(pressed_, false) && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      owner_.Fire(name_, event::kClick);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) owner_.Fire(name_, event::kDblClick);
  }

 private:
  QtControl& owner_;
  std::string name_;
  bool pressed_ = false;
};

}  // namespace

QtLabel::QtLabel(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {
  label_ = new LabelWidget(owner, design.name);
  Adopt(label_);
}

void QtLabel::ApplyDesign(const ConstituentDesign& design) {
  QtConstituent::ApplyDesign(design);
  label_->setText(QString::fromStdU16String(caption));
  Repaint();
}

void QtLabel::Repaint() {
  // System colours are the palette's roles, which need no palette of the label's own (a palette
  // costs each label some memory). Other colours are those of an enabled label; a disabled one
  // keeps the palette's, and looks disabled.
  const auto foreRole = qtgui::RoleOf(foreColor), backRole = qtgui::RoleOf(backColor);
  if (foreRole && backRole) {
    label_->setForegroundRole(*foreRole);
    label_->setBackgroundRole(*backRole);
  } else {
    QPalette palette = owner_.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::WindowText, qtgui::ColorOf(foreColor, owner_.palette()));
      palette.setColor(group, QPalette::Window, qtgui::ColorOf(backColor, owner_.palette()));
    }
    label_->setForegroundRole(QPalette::WindowText);
    label_->setBackgroundRole(QPalette::Window);
    label_->setPalette(palette);
  }
  // A transparent label paints no background, so the constituents below it show through.
  label_->setAutoFillBackground(backStyle != 0);
  const Qt::Alignment horizontal = alignment == 2 ? Qt::AlignHCenter : alignment == 1 ? Qt::AlignRight : Qt::AlignLeft;
  label_->setAlignment(horizontal | Qt::AlignTop);
  label_->setFont(qtgui::FontFrom(font));
}

void QtLabel::Caption(const BStr& value) {
  LabelConstituent::Caption(value);
  label_->setText(QString::fromStdU16String(value));
}

void QtLabel::FontSize(float value) {
  if (!(value > 0)) platform::Raise(platform::kInvalidPropertyValue);
  LabelConstituent::FontSize(value);
  Repaint();
}

void QtLabel::BackColor(std::int32_t value) {
  LabelConstituent::BackColor(value);
  Repaint();
}

}  // namespace host::qt
