/*
 * Gives a line constituent a widget of its own that covers the whole control, lets the mouse
 * through, and paints the segment from the line's twip endpoints.
 */
#include "host/qt/line.h"

#include <QPainter>

#include <cmath>

#include "host/qt/qt_control.h"

namespace host::qt {

namespace {

class LineWidget : public QWidget {
 public:
  LineWidget(QtControl& owner, const QtLine& line) : QWidget(&owner), owner_(owner), line_(line) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double tpp = owner_.twipsPerPixel();
    // Twips to pixels, rounded: at 15 twips per pixel, x = 1500 lands on pixel 100.
    auto at = [tpp](float x, float y) {
      return QPoint(static_cast<int>(std::lround(x / tpp)), static_cast<int>(std::lround(y / tpp)));
    };
    QPainter painter(this);
    // A pen width of 0 is cosmetic: one pixel wide at any scale.
    painter.setPen(QPen(qtgui::ColorOf(kLineColor, palette()), 0));
    painter.drawLine(at(line_.x1, line_.y1), at(line_.x2, line_.y2));
  }

 private:
  QtControl& owner_;
  const QtLine& line_;
};

}  // namespace

QtLine::QtLine(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {
  Adopt(new LineWidget(owner, *this));
}

void QtLine::Place() {
  if (widget() == nullptr) return;
  // The endpoints are in the control's coordinates, so the widget spans the control.
  widget()->setGeometry(owner_.rect());
  widget()->update();
}

}  // namespace host::qt
