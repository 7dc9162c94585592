#include "host/qt/label.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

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

Qt::Alignment HorizontalOf(std::int16_t alignment) {
  return alignment == 2 ? Qt::AlignHCenter : alignment == 1 ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

QtLabel::QtLabel(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {}

void QtLabel::ApplyDesign(const ConstituentDesign& design) {
  QtConstituent::ApplyDesign(design);
  if (label_ != nullptr) label_->setText(QString::fromStdU16String(caption));
  Repaint();
}

QPalette QtLabel::Palette(QPalette::ColorRole& fore, QPalette::ColorRole& back) const {
  // System colours are the palette's roles, which need no palette of the label's own (a palette
  // costs each label some memory). Other colours are those of an enabled label; a disabled one
  // keeps the palette's, and looks disabled.
  QPalette palette = owner_.palette();
  const auto foreRole = qtgui::RoleOf(foreColor), backRole = qtgui::RoleOf(backColor);
  if (foreRole && backRole) {
    fore = *foreRole;
    back = *backRole;
    return palette;
  }
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, qtgui::ColorOf(foreColor, owner_.palette()));
    palette.setColor(group, QPalette::Window, qtgui::ColorOf(backColor, owner_.palette()));
  }
  fore = QPalette::WindowText;
  back = QPalette::Window;
  return palette;
}

void QtLabel::Repaint() {
  if (label_ == nullptr) {
    // A caption that a QLabel would take for markup is shown by a QLabel, as it always was.
    if (Qt::mightBeRichText(QString::fromStdU16String(caption))) return owner_.GiveWidgets();
    owner_.update(PixelsOf(owner_, *this));
    return;
  }
  QPalette::ColorRole fore, back;
  const QPalette palette = Palette(fore, back);
  label_->setForegroundRole(fore);
  label_->setBackgroundRole(back);
  if (!qtgui::RoleOf(foreColor) || !qtgui::RoleOf(backColor)) label_->setPalette(palette);
  // A transparent label paints no background, so the constituents below it show through.
  label_->setAutoFillBackground(backStyle != 0);
  label_->setAlignment(HorizontalOf(alignment) | Qt::AlignTop);
  label_->setFont(qtgui::FontFrom(font));
}

// As a QLabel of plain text draws itself: the background when opaque, then the caption from the
// top of its rectangle, in the window's text direction of the caption.
void QtLabel::Draw(QPainter& painter) {
  const QRect place = PixelsOf(owner_, *this);
  painter.setClipRect(place.intersected(owner_.rect()));
  QPalette::ColorRole fore, back;
  const QPalette palette = Palette(fore, back);
  if (backStyle != 0) painter.fillRect(place, palette.brush(back));
  const QString text = QString::fromStdU16String(caption);
  const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const Qt::Alignment align = QStyle::visualAlignment(direction, HorizontalOf(alignment) | Qt::AlignTop);
  const int flags = int(align) | Qt::TextExpandTabs |
                    (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
  painter.setFont(qtgui::FontFrom(font).resolve(owner_.font()));
  owner_.style()->drawItemText(&painter, place, flags, palette, owner_.isEnabled(), text, fore);
}

bool QtLabel::Catches(QPoint at) const { return PixelsOf(owner_, *this).contains(at); }

void QtLabel::GiveWidget() {
  if (label_ != nullptr) return;
  label_ = new LabelWidget(owner_, name());
  Adopt(label_);
  label_->setText(QString::fromStdU16String(caption));
  Repaint();
  label_->setGeometry(PixelsOf(owner_, *this));
  label_->setVisible(visible);
}

void QtLabel::Place() {
  if (label_ != nullptr) return QtConstituent::Place();
  owner_.update();  // the old place and the new
}

void QtLabel::Show() {
  if (label_ != nullptr) return QtConstituent::Show();
  owner_.update(PixelsOf(owner_, *this));
}

void QtLabel::ShowLook() {
  if (label_ != nullptr) label_->setText(QString::fromStdU16String(caption));
  Repaint();
}

}  // namespace host::qt
