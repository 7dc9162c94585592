#include "host/quick/label.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickPaintedItem>

#include <string>
#include <utility>

#include "host/qtgui/colours.h"
#include "platform/error.h"

namespace host::quick {

using host::qtgui::ColorOf;
using host::qtgui::FontFrom;

namespace {

class LabelItem : public QQuickPaintedItem {
 public:
  LabelItem(QuickControl& owner, const QuickLabel& label) : QQuickPaintedItem(&owner), owner_(owner), label_(label) {
    setAcceptedMouseButtons(Qt::LeftButton);
  }

  void paint(QPainter* p) override {
    const QPalette palette = QGuiApplication::palette();
    if (label_.backStyle != 0) p->fillRect(boundingRect(), ColorOf(label_.backColor, palette));
    if (label_.caption.empty()) return;
    const Qt::Alignment horizontal = label_.alignment == 2   ? Qt::AlignHCenter
                                     : label_.alignment == 1 ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    p->setFont(FontFrom(label_.font));
    p->setPen(isEnabled() ? ColorOf(label_.foreColor, palette)
                          : palette.color(QPalette::Disabled, QPalette::WindowText));
    p->drawText(boundingRect(), static_cast<int>(horizontal | Qt::AlignTop), QString::fromStdU16String(label_.caption));
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (std::exchange(pressed_, false) && e->button() == Qt::LeftButton && contains(e->position()))
      owner_.Fire(label_.name(), "Click");
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) owner_.Fire(label_.name(), "DblClick");
  }

 private:
  QuickControl& owner_;
  const QuickLabel& label_;
  bool pressed_ = false;
};

class LineItem : public QQuickPaintedItem {
 public:
  LineItem(QuickControl& owner, const QuickLine& line) : QQuickPaintedItem(&owner), owner_(owner), line_(line) {}

  void paint(QPainter* p) override {
    const double tpp = owner_.twipsPerPixel();
    auto at = [tpp](float x, float y) { return QPointF(x / tpp, y / tpp); };
    // One device pixel on the pixel grid, whatever the scale: as the Widgets host draws it.
    p->setPen(QPen(ColorOf(kLineColor, QGuiApplication::palette()), 0));
    const QPointF a = at(line_.x1, line_.y1), b = at(line_.x2, line_.y2);
    p->drawLine(QPointF(std::round(a.x()), std::round(a.y()) + 0.5),
                QPointF(std::round(b.x()), std::round(b.y()) + 0.5));
  }

 private:
  QuickControl& owner_;
  const QuickLine& line_;
};

}  // namespace

QuickLabel::QuickLabel(QuickControl& owner, const ConstituentDesign& design) : QuickConstituent(owner, design) {
  Adopt(new LabelItem(owner, *this));
}

void QuickLabel::ApplyDesign(const ConstituentDesign& design) {
  QuickConstituent::ApplyDesign(design);
  ShowLook();
}

void QuickLabel::ShowLook() { static_cast<QQuickPaintedItem*>(item())->update(); }

QuickLine::QuickLine(QuickControl& owner, const ConstituentDesign& design) : QuickConstituent(owner, design) {
  Adopt(new LineItem(owner, *this));
}

void QuickLine::Place() {
  if (item() == nullptr) return;
  item()->setPosition({0, 0});
  item()->setSize(owner_.size());
  static_cast<QQuickPaintedItem*>(item())->update();
}

}  // namespace host::quick
