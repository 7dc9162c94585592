#include "host/quick/label.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGRectangleNode>

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/constituents.h"
#include "host/qtgui/colours.h"
#include "host/quick/relay.h"

namespace host::quick {

using host::qtgui::ColorOf;
using host::qtgui::FontFrom;

namespace {

// A rectangle node of the window that draws the item, made or kept; null where it draws nothing.
QSGNode* RectangleNode(QQuickItem& item, QSGNode* old, const QRectF& rect, const QColor& colour) {
  if (rect.isEmpty() || !colour.isValid()) {
    delete old;
    return nullptr;
  }
  auto* node = static_cast<QSGRectangleNode*>(old);
  if (node == nullptr) node = item.window()->createRectangleNode();
  node->setRect(rect);
  node->setColor(colour);
  return node;
}

// Draws its background as a rectangle node and its caption as a Text child.
class LabelItem : public QQuickItem {
 public:
  LabelItem(QuickControl& owner, const QuickLabel& label) : QQuickItem(&owner), owner_(owner), label_(label) {
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
  }

  void ShowLook() {
    const QColor back = label_.backStyle != 0 ? ColorOf(label_.backColor, QGuiApplication::palette()) : QColor();
    if (back != back_) update();
    back_ = back;
    if (caption_ == nullptr && label_.caption.empty()) return;
    if (caption_ == nullptr) {
      // The caption (Caption.qml), made when the label first has one. It takes no clicks: the label
      // does.
      caption_ = MakeItem(*this, "Caption");
      caption_->setAcceptedMouseButtons(Qt::NoButton);
      caption_->setSize(size());
    }
    const Qt::Alignment horizontal = label_.alignment == 2   ? Qt::AlignHCenter
                                     : label_.alignment == 1 ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    caption_->setProperty("horizontalAlignment", static_cast<int>(horizontal));
    caption_->setProperty("font", FontFrom(label_.font));
    caption_->setProperty("text", QString::fromStdU16String(label_.caption));
    ShowColour();
  }

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    return RectangleNode(*this, old, boundingRect(), back_);
  }
  void geometryChange(const QRectF& now, const QRectF& before) override {
    QQuickItem::geometryChange(now, before);
    if (caption_ != nullptr) caption_->setSize(now.size());
    update();
  }
  void itemChange(ItemChange change, const ItemChangeData& data) override {
    QQuickItem::itemChange(change, data);
    if (change == ItemEnabledHasChanged) ShowColour();
  }
  void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (std::exchange(pressed_, false) && e->button() == Qt::LeftButton && contains(e->position()))
      owner_.Fire(label_.name(), event::kClick);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) owner_.Fire(label_.name(), event::kDblClick);
  }

 private:
  void ShowColour() {
    if (caption_ == nullptr) return;
    const QPalette palette = QGuiApplication::palette();
    caption_->setProperty("color", isEnabled() ? ColorOf(label_.foreColor, palette)
                                               : palette.color(QPalette::Disabled, QPalette::WindowText));
  }

  QuickControl& owner_;
  const QuickLabel& label_;
  QColor back_;  // invalid while transparent
  QQuickItem* caption_ = nullptr;
  bool pressed_ = false;
};

// A slanted line, painted: one device pixel wide, from and to the pixel grid's row middles.
class SlantItem : public QQuickPaintedItem {
 public:
  SlantItem(QQuickItem& parent, QPointF a, QPointF b) : QQuickPaintedItem(&parent), a_(a), b_(b) {}

  void paint(QPainter* p) override {
    p->setPen(QPen(ColorOf(kLineColor, QGuiApplication::palette()), 0));
    p->drawLine(QPointF(a_.x(), a_.y() + 0.5), QPointF(b_.x(), b_.y() + 0.5));
  }

 private:
  QPointF a_, b_;
};

// A line over the whole control. A level or upright line is a rectangle node of one device pixel
// on the grid: the pixels a one-pixel pen draws from the ends rounded to whole logical pixels,
// both ends included, at the middle of the row and on the left of the column; a line of no length
// is the one pixel a pen's point takes. A slanted line is a painted child.
class LineItem : public QQuickItem {
 public:
  LineItem(QuickControl& owner, const QuickLine& line) : QQuickItem(&owner), owner_(owner), line_(line) {
    setFlag(ItemHasContents);
  }

  void ShowLine() {
    const double tpp = owner_.twipsPerPixel();
    a_ = QPointF(std::round(line_.x1 / tpp), std::round(line_.y1 / tpp));
    b_ = QPointF(std::round(line_.x2 / tpp), std::round(line_.y2 / tpp));
    colour_ = ColorOf(kLineColor, QGuiApplication::palette());
    const bool slanted = a_.x() != b_.x() && a_.y() != b_.y();
    delete slant_;
    slant_ = nullptr;
    if (slanted) {
      slant_ = new SlantItem(*this, a_, b_);
      slant_->setSize(size());
    }
    update();
  }

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    const QRectF pixel = slant_ != nullptr ? QRectF() : PixelsOf(window()->effectiveDevicePixelRatio());
    return RectangleNode(*this, old, pixel & boundingRect(), colour_);
  }
  void geometryChange(const QRectF& now, const QRectF& before) override {
    QQuickItem::geometryChange(now, before);
    if (slant_ != nullptr) slant_->setSize(now.size());
    update();
  }

 private:
  // The device pixels of a level or upright line, in logical pixels.
  QRectF PixelsOf(double scale) const {
    const double left = std::min(a_.x(), b_.x()) * scale, right = std::max(a_.x(), b_.x()) * scale;
    const double top = std::min(a_.y(), b_.y()), bottom = std::max(a_.y(), b_.y());
    const double nudge = a_ == b_ ? 0.5 : 0.0;  // a point rounds to the nearest row
    const double first = std::floor((top + 0.5) * scale + nudge), last = std::floor((bottom + 0.5) * scale + nudge);
    return QRectF(left / scale, first / scale, (right - left + 1) / scale, (last - first + 1) / scale);
  }

  QuickControl& owner_;
  const QuickLine& line_;
  QPointF a_, b_;  // the ends, in whole logical pixels
  QColor colour_;
  SlantItem* slant_ = nullptr;
};

}  // namespace

QuickLabel::QuickLabel(QuickControl& owner, const ConstituentDesign& design) : QuickConstituent(owner, design) {
  Adopt(new LabelItem(owner, *this));
}

void QuickLabel::ApplyDesign(const ConstituentDesign& design) {
  QuickConstituent::ApplyDesign(design);
  ShowLook();
}

void QuickLabel::ShowLook() { static_cast<LabelItem*>(item())->ShowLook(); }

QuickLine::QuickLine(QuickControl& owner, const ConstituentDesign& design) : QuickConstituent(owner, design) {
  Adopt(new LineItem(owner, *this));
}

void QuickLine::Place() {
  if (item() == nullptr) return;
  item()->setPosition({0, 0});
  item()->setSize(owner_.size());
  static_cast<LineItem*>(item())->ShowLine();
}

}  // namespace host::quick
