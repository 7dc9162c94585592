#include "host/quick/quick_control.h"

#include <QFocusEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

#include "host/quick/constituents.h"
#include "platform/convert.h"

namespace host::quick {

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

QuickControl::QuickControl(QuickHost& host, std::string name, std::shared_ptr<UserControl> control, QQuickItem* parent)
    : QQuickItem(parent), SiteBase(host, std::move(control)), host_(host), name_(std::move(name)) {
  setObjectName(QString::fromStdString(name_));
  const ControlDesign& design = control_->Design();
  width_ = design.width;
  height_ = design.height;
  ApplyExtent();
  CreateConstituents(QuickClasses());
  const bool focusable =
      std::any_of(constituents_.begin(), constituents_.end(), [](const auto& c) { return c->TakesFocus(); });
  setActiveFocusOnTab(focusable);
  control_->SetSite(this);
}

QuickControl::~QuickControl() {
  // The control may outlive its place in the scene; it must not keep a site that is gone. The
  // constituents' items go first, while this object can still hear their last events.
  control_->SetSite(nullptr);
  for (auto& c : constituents_)
    if (const auto* view = dynamic_cast<const QuickView*>(c.get())) delete view->item();
  constituents_.clear();
}

void QuickControl::Trace(const QString& line) {
  if (host_.trace) host_.trace(*this, line);
}

void QuickControl::Initialize() {
  Trace("Initialize");
  control_->UserControl_Initialize();
  initialized_ = true;
}

void QuickControl::ReadProperties(PropertyBag& bag) {
  Trace("ReadProperties");
  control_->UserControl_ReadProperties(bag);
}

void QuickControl::WriteProperties(PropertyBag& bag) {
  Trace("WriteProperties");
  control_->UserControl_WriteProperties(bag);
}

void QuickControl::Resize(float widthTwips, float heightTwips) {
  Trace(QString("Resize %1 x %2").arg(widthTwips).arg(heightTwips));
  width_ = widthTwips;
  height_ = heightTwips;
  ApplyExtent();
  control_->UserControl_Resize();
}

bool QuickControl::Fire(std::string_view constituent, std::string_view event, ByRefArgs args) {
  const std::string handler = std::string(constituent) + "_" + std::string(event);
  // A host's event handler may delete the control; nothing of it is touched afterwards.
  const QPointer<QuickControl> alive(this);
  const std::shared_ptr<UserControl> keep = control_;
  bool handled = true;
  try {
    handled = keep->OnConstituentEvent(constituent, event, args);
    if (!alive) return handled;
    if (handled) Trace(Q(handler) + (args.empty() ? QString() : Arguments(args)));
  } catch (const platform::RuntimeError& error) {
    if (!alive) return handled;
    Trace(Q(handler) + QString(" ended with error %1: %2").arg(error.number()).arg(error.what()));
    host_.onError(*this, handler, error);
  }
  if (alive && host_.onHandled) host_.onHandled(*this);
  return handled;
}

QQuickItem* QuickControl::itemOf(std::string_view constituent) const {
  for (const auto& c : constituents_)
    if (c->name() == constituent)
      if (const auto* view = dynamic_cast<const QuickView*>(c.get())) return view->item();
  return nullptr;
}

double QuickControl::twipsPerPixel() const {
  if (host_.twipsPerPixel) return *host_.twipsPerPixel;
  const QScreen* s = window() != nullptr ? window()->screen() : nullptr;
  const double dpi = s != nullptr ? s->logicalDotsPerInchX() : 96.0;
  return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

QRectF QuickControl::ToPixels(float left, float top, float width, float height) const {
  const double tpp = twipsPerPixel();
  // Far beyond any screen: keep the arithmetic in range.
  auto px = [tpp](double twips) { return std::clamp(twips / tpp, -1e8, 1e8); };
  return {px(left), px(top), px(width), px(height)};
}

void QuickControl::ApplyExtent() {
  const QRectF r = ToPixels(0, 0, width_, height_);
  applying_ = true;
  setImplicitSize(std::max(r.width(), 0.0), std::max(r.height(), 0.0));
  setSize(QSizeF(std::max(r.width(), 0.0), std::max(r.height(), 0.0)));
  applying_ = false;
  Relayout();
}

void QuickControl::Relayout() {
  for (auto& c : constituents_) c->Place();
}

void QuickControl::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // A size from outside (anchors, a layout, the application) is a new extent for the control;
  // one that only shows the extent the control has is not.
  if (applying_ || !initialized_ || newGeometry.size() == oldGeometry.size()) return;
  const double tpp = twipsPerPixel();
  width_ = static_cast<float>(newGeometry.width() * tpp);
  height_ = static_cast<float>(newGeometry.height() * tpp);
  Relayout();
  Trace(QString("Resize %1 x %2").arg(width_).arg(height_));
  try {
    control_->UserControl_Resize();
  } catch (const platform::RuntimeError& error) {
    host_.onError(*this, "UserControl_Resize", error);
  }
}

void QuickControl::focusInEvent(QFocusEvent* event) {
  QQuickItem::focusInEvent(event);
  if (!FromOutside(event->reason())) return;
  // The focus arrives from outside: to the first shown editor in tab order, or to the control.
  const Constituent* first = nullptr;
  for (const auto& c : constituents_)
    if (c->TakesFocus() && c->visible && (first == nullptr || c->tabIndex < first->tabIndex)) first = c.get();
  if (const auto* view = dynamic_cast<const QuickView*>(first); view != nullptr && view->item() != nullptr) {
    view->item()->forceActiveFocus(event->reason());
    return;
  }
  Trace("GotFocus");
  try {
    control_->UserControl_GotFocus();
  } catch (const platform::RuntimeError& error) {
    host_.onError(*this, "UserControl_GotFocus", error);
  }
}

// ---- ControlSite ----

float QuickControl::Width() { return width_; }
void QuickControl::Width(float value) {
  width_ = value;
  ApplyExtent();
}
float QuickControl::Height() { return height_; }
void QuickControl::Height(float value) {
  height_ = value;
  ApplyExtent();
}

// The only picture a control sets is the empty one: nothing is drawn behind the constituents.
void QuickControl::Picture(const host::Picture&) {}

void QuickControl::PropertyChanged(std::string_view name) {
  Trace("PropertyChanged \"" + Q(name) + "\"");
  if (host_.onPropertyChanged) host_.onPropertyChanged(*this, name);
}

void QuickControl::RaiseEvent(std::int32_t dispid, ByRefArgs args) {
  Trace("RaiseEvent " + Q(EventName(dispid)) + Arguments(args));
  if (host_.onEvent) host_.onEvent(*this, dispid, args);
}

std::int32_t QuickControl::MsgBox(const platform::BStr& prompt, std::int32_t buttons) {
  Trace(QString("MsgBox \"%1\", %2").arg(QString::fromStdU16String(prompt)).arg(buttons));
  return host_.MsgBox(*this, QString::fromStdU16String(prompt), buttons);
}

void QuickControl::DoEvents() { host_.DoEvents(); }

}  // namespace host::quick
