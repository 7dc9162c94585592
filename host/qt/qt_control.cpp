#include "host/qt/qt_control.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/qt/accessible.h"
#include "host/qt/constituents.h"

namespace host::qt {

QRect PixelsOf(const QtControl& owner, const Constituent& c) {
  return owner.ToPixels(c.left, c.top, c.width, c.height);
}

QtControl::QtControl(QtHost& host, std::string name, std::shared_ptr<UserControl> control, QWidget* parent)
    : QWidget(parent), QtSite(host, std::move(name), std::move(control)) {
  setObjectName(QString::fromStdString(this->name()));
  const ControlDesign& design = control_->Design();
  // A system colour is a role of the palette; only another colour needs a palette of its own.
  if (const auto role = qtgui::RoleOf(design.backColor)) {
    setBackgroundRole(*role);
  } else {
    QPalette own = palette();
    own.setColor(QPalette::Window, qtgui::ColorOf(design.backColor, palette()));
    setPalette(own);
  }
  ShowExtent();
  Site(QtClasses());
  // Drawn by this widget, a windowless constituent lies under all that have widgets: from the
  // first one with a widget up, each gets a widget of its own, to keep their order.
  const auto firstWidget = std::find_if(constituents_.begin(), constituents_.end(), [](const auto& c) {
    const auto* view = dynamic_cast<const QtView*>(c.get());
    return view == nullptr || !view->Windowless();
  });
  GiveWidgets(static_cast<std::size_t>(firstWidget - constituents_.begin()));
  const bool focusable =
      std::any_of(constituents_.begin(), constituents_.end(), [](const auto& c) { return c->TakesFocus(); });
  // Reached by the Tab key only: a click lands on a constituent, as in the reference host.
  setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
  InstallAccessibility();
}

QtControl::~QtControl() {
  // The control loses its site first; the constituents' widgets go next, while this object can
  // still hear their last events.
  Unsite();
  for (auto& c : constituents_)
    if (const auto* view = dynamic_cast<const QtView*>(c.get())) delete view->widget();
  constituents_.clear();
}

QWidget* QtControl::widgetOf(std::string_view constituent) const {
  for (std::size_t k = 0; k < constituents_.size(); ++k) {
    if (constituents_[k]->name() != constituent) continue;
    const auto* view = dynamic_cast<const QtView*>(constituents_[k].get());
    if (view == nullptr) return nullptr;
    // Making the widgets that a look asks for changes nothing that shows.
    if (view->Windowless()) const_cast<QtControl*>(this)->GiveWidgets(k);
    return view->widget();
  }
  return nullptr;
}

void QtControl::GiveWidgets(std::size_t from) {
  bool given = false;
  for (std::size_t k = from; k < constituents_.size(); ++k) {
    auto* view = dynamic_cast<QtView*>(constituents_[k].get());
    if (view == nullptr || !view->Windowless()) continue;
    view->GiveWidget();
    given = true;
  }
  if (!given) return;
  for (auto& c : constituents_)
    if (auto* view = dynamic_cast<QtView*>(c.get()); view != nullptr && view->widget() != nullptr)
      view->widget()->raise();
  pressed_ = nullptr;
  update();
}

Constituent* QtControl::WindowlessAt(QPoint at) const {
  for (auto it = constituents_.rbegin(); it != constituents_.rend(); ++it) {
    const auto* view = dynamic_cast<const QtView*>(it->get());
    if (view != nullptr && view->Windowless() && (*it)->visible && view->Catches(at)) return it->get();
  }
  return nullptr;
}

// As a label's own widget had them: Click when the left button goes down and comes up on it,
// DblClick on a double click (which Qt also delivers as a press, so a Click follows it).
void QtControl::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? WindowlessAt(event->position().toPoint()) : nullptr;
  QWidget::mousePressEvent(event);
}

void QtControl::mouseReleaseEvent(QMouseEvent* event) {
  Constituent* pressed = std::exchange(pressed_, nullptr);
  QWidget::mouseReleaseEvent(event);
  if (pressed == nullptr || event->button() != Qt::LeftButton) return;
  const auto* view = dynamic_cast<const QtView*>(pressed);
  if (view->Windowless() && view->Catches(event->position().toPoint())) Fire(pressed->name(), host::event::kClick);
}

void QtControl::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);  // a press, as for any widget
  if (event->button() != Qt::LeftButton) return;
  if (Constituent* c = WindowlessAt(event->position().toPoint())) Fire(c->name(), host::event::kDblClick);
}

double QtControl::twipsPerPixel() const { return qtgui::TwipsPerPixel(host_.twipsPerPixel, screen()); }

QRect QtControl::ToPixels(float left, float top, float width, float height) const {
  const double tpp = twipsPerPixel();
  auto px = [tpp](double twips) {
    const double p = std::round(twips / tpp);
    // Far beyond any screen: keep the arithmetic in range rather than wrap.
    return static_cast<int>(std::clamp(p, -1e8, 1e8));
  };
  const int x = px(left), y = px(top);
  return QRect(x, y, px(double(left) + width) - x, px(double(top) + height) - y);
}

void QtControl::ShowExtent() {
  const QRect r = ToPixels(0, 0, extentWidth, extentHeight);
  const QSize size(std::clamp(r.width(), 0, QWIDGETSIZE_MAX), std::clamp(r.height(), 0, QWIDGETSIZE_MAX));
  if (size != QWidget::size()) resize(size);
  updateGeometry();
  Relayout();
}

void QtControl::Relayout() {
  for (auto& c : constituents_) c->Place();
}

void QtControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
  // A size from outside (a layout, the user) is a new extent for the control; one that only
  // shows the extent the control has is not.
  const QRect shown = ToPixels(0, 0, extentWidth, extentHeight);
  if (!initialized_ || event->size() == shown.size()) return;
  ResizedTo(event->size().width(), event->size().height(), twipsPerPixel());
}

void QtControl::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  // The background as autoFillBackground fills it, which would cost the widget its extra data.
  painter.fillRect(rect(), palette().brush(backgroundRole()));
  if (!picture.empty()) {
    QImage image;
    const auto bytes = picture.bytes();
    if (image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) painter.drawImage(0, 0, image);
  }
  for (const auto& c : constituents_) {
    auto* view = dynamic_cast<QtView*>(c.get());
    if (view == nullptr || !view->Windowless() || !c->visible) continue;
    painter.save();
    view->Draw(painter);
    painter.restore();
  }
}

void QtControl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (event->reason() == Qt::BacktabFocusReason) {
    // Going backwards through the form: pass by, so that the control does not hold the focus.
    focusNextPrevChild(false);
    return;
  }
  // The focus arrives from outside: to the first shown editor in tab order, or to the control.
  if (const auto* view = dynamic_cast<const QtView*>(FirstEditor()); view != nullptr && view->widget() != nullptr) {
    view->widget()->setFocus(event->reason());
    return;
  }
  GotFocus();
}

QSize QtControl::sizeHint() const {
  const QRect r = ToPixels(0, 0, extentWidth, extentHeight);
  return {std::max(r.width(), 0), std::max(r.height(), 0)};
}

// ---- ControlSite ----

void QtControl::ShowPicture() { update(); }

void QtControl::Changed() { AnnounceChanges(*this); }

}  // namespace host::qt
