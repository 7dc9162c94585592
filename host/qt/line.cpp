#include "host/qt/line.h"

#include <QPainter>

#include <cmath>

#include "host/qt/qt_control.h"

namespace host::qt {

namespace {

class LineWidget : public QWidget {
 public:
  LineWidget(QtControl& owner, QtLine& line) : QWidget(&owner), line_(line) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    line_.Draw(painter);
  }

 private:
  QtLine& line_;
};

}  // namespace

QtLine::QtLine(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {}

void QtLine::Draw(QPainter& painter) {
  const double tpp = owner_.twipsPerPixel();
  auto at = [tpp](float x, float y) {
    return QPoint(static_cast<int>(std::lround(x / tpp)), static_cast<int>(std::lround(y / tpp)));
  };
  painter.setPen(QPen(qtgui::ColorOf(kLineColor, owner_.palette()), 0));
  painter.drawLine(at(x1, y1), at(x2, y2));
}

void QtLine::GiveWidget() {
  if (widget() != nullptr) return;
  Adopt(new LineWidget(owner_, *this));
  widget()->setGeometry(owner_.rect());
  widget()->setVisible(visible);
}

void QtLine::Place() {
  if (widget() == nullptr) return owner_.update();
  widget()->setGeometry(owner_.rect());
  widget()->update();
}

void QtLine::Show() {
  if (widget() != nullptr) return QtConstituent::Show();
  owner_.update();
}

}  // namespace host::qt
