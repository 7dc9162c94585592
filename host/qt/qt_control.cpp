#include "host/qt/qt_control.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "host/qt/constituents.h"
#include "platform/convert.h"
#include "platform/text.h"

namespace host::qt {

using platform::Variant;

namespace {
constexpr double kTwipsPerInch = 1440;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString Shown(const Variant& v) {
  if (v.type() == platform::VarType::String) return "\"" + QString::fromStdU16String(v.AsString()) + "\"";
  try {
    return QString::fromStdU16String(platform::ToString(v));
  } catch (const platform::RuntimeError&) {
    return QString("<%1>").arg(platform::TypeName(v.type()));
  }
}

QString Arguments(ByRefArgs args) {
  QStringList shown;
  for (const Variant* a : args) shown << Shown(*a);
  return "(" + shown.join(", ") + ")";
}
}  // namespace

QRect PixelsOf(const QtControl& owner, const Constituent& c) {
  return owner.ToPixels(c.left, c.top, c.width, c.height);
}

QtControl::QtControl(QtHost& host, std::string name, std::shared_ptr<UserControl> control, QWidget* parent)
    : QWidget(parent), SiteBase(host, std::move(control)), host_(host), name_(std::move(name)) {
  setObjectName(QString::fromStdString(name_));
  const ControlDesign& design = control_->Design();
  // A system colour is a role of the palette; only another colour needs a palette of its own.
  if (const auto role = qtgui::RoleOf(design.backColor)) {
    setBackgroundRole(*role);
  } else {
    QPalette own = palette();
    own.setColor(QPalette::Window, qtgui::ColorOf(design.backColor, palette()));
    setPalette(own);
  }
  setAutoFillBackground(true);
  ShowExtent();
  Site(QtClasses());
  const bool focusable =
      std::any_of(constituents_.begin(), constituents_.end(), [](const auto& c) { return c->TakesFocus(); });
  // Reached by the Tab key only: a click lands on a constituent, as in the reference host.
  setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
}

QtControl::~QtControl() {
  // The control loses its site first; the constituents' widgets go next, while this object can
  // still hear their last events.
  Unsite();
  for (auto& c : constituents_)
    if (const auto* view = dynamic_cast<const QtView*>(c.get())) delete view->widget();
  constituents_.clear();
}

void QtControl::Trace(const QString& line) {
  if (host_.trace) host_.trace(*this, line);
}

void QtControl::Record(ContainerEvent event) {
  QString line = Q(NameOf(event));
  if (event == ContainerEvent::Resize) line += QString(" %1 x %2").arg(extentWidth).arg(extentHeight);
  Trace(line);
}

bool QtControl::Fire(std::string_view constituent, std::string_view event, ByRefArgs args) {
  const std::string handler = std::string(constituent) + "_" + std::string(event);
  // A host's event handler may delete the control; nothing of it is touched afterwards.
  const QPointer<QtControl> alive(this);
  const std::shared_ptr<UserControl> keep = control_;
  bool handled = false;
  try {
    handled = keep->OnConstituentEvent(constituent, event, args);
    if (!alive) return handled;
    if (handled) Trace(Q(handler) + (args.empty() ? QString() : Arguments(args)));
  } catch (const platform::RuntimeError& error) {
    if (!alive) return true;
    Trace(Q(handler) + QString(" ended with error %1: %2").arg(error.number()).arg(error.what()));
    host_.onError(*this, handler, error);
    handled = true;
  }
  if (alive && host_.onHandled) host_.onHandled(*this);
  return handled;
}

QWidget* QtControl::widgetOf(std::string_view constituent) const {
  for (const auto& c : constituents_)
    if (c->name() == constituent)
      if (const auto* view = dynamic_cast<const QtView*>(c.get())) return view->widget();
  return nullptr;
}

double QtControl::twipsPerPixel() const {
  if (host_.twipsPerPixel) return *host_.twipsPerPixel;
  const QScreen* s = screen();
  const double dpi = s != nullptr ? s->logicalDotsPerInchX() : 96.0;
  return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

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
  const double tpp = twipsPerPixel();
  extentWidth = static_cast<float>(event->size().width() * tpp);
  extentHeight = static_cast<float>(event->size().height() * tpp);
  Record(ContainerEvent::Resize);
  try {
    control_->UserControl_Resize();
  } catch (const platform::RuntimeError& error) {
    host_.onError(*this, "UserControl_Resize", error);
  }
}

void QtControl::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (picture.empty()) return;
  QImage image;
  const auto bytes = picture.bytes();
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return;
  QPainter(this).drawImage(0, 0, image);
}

void QtControl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (event->reason() == Qt::BacktabFocusReason) {
    // Going backwards through the form: pass by, so that the control does not hold the focus.
    focusNextPrevChild(false);
    return;
  }
  // The focus arrives from outside: to the first shown editor in tab order, or to the control.
  const Constituent* first = nullptr;
  for (const auto& c : constituents_)
    if (c->TakesFocus() && c->visible && (first == nullptr || c->tabIndex < first->tabIndex)) first = c.get();
  if (const auto* view = dynamic_cast<const QtView*>(first); view != nullptr && view->widget() != nullptr) {
    view->widget()->setFocus(event->reason());
    return;
  }
  Trace("GotFocus");
  try {
    control_->UserControl_GotFocus();
  } catch (const platform::RuntimeError& error) {
    host_.onError(*this, "UserControl_GotFocus", error);
  }
}

QSize QtControl::sizeHint() const {
  const QRect r = ToPixels(0, 0, extentWidth, extentHeight);
  return {std::max(r.width(), 0), std::max(r.height(), 0)};
}

// ---- ControlSite ----

void QtControl::ShowPicture() { update(); }

void QtControl::PropertyChanged(std::string_view name) {
  Trace("PropertyChanged \"" + Q(name) + "\"");
  if (host_.onPropertyChanged) host_.onPropertyChanged(*this, name);
}

void QtControl::RaiseEvent(std::int32_t dispid, ByRefArgs args) {
  Trace("RaiseEvent " + Q(EventName(dispid)) + Arguments(args));
  if (host_.onEvent) host_.onEvent(*this, dispid, args);
}

std::int32_t QtControl::MsgBox(const platform::BStr& prompt, std::int32_t buttons) {
  Trace(QString("MsgBox \"%1\", %2").arg(QString::fromStdU16String(prompt)).arg(buttons));
  return host_.MsgBox(*this, QString::fromStdU16String(prompt), buttons);
}

void QtControl::DoEvents() { host_.DoEvents(); }

}  // namespace host::qt
