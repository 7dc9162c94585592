#include "host/quick/quick_control.h"

#include <QFocusEvent>
#include <QQuickWindow>

#include <algorithm>

#include "host/quick/accessible.h"
#include "host/quick/constituents.h"

namespace host::quick {

QuickControl::QuickControl(QuickHost& host, std::string name, std::shared_ptr<UserControl> control, QQuickItem* parent)
    : QQuickItem(parent), QtSite(host, std::move(name), std::move(control)) {
  setObjectName(QString::fromStdString(this->name()));
  ShowExtent();
  Site(QuickClasses());
  const bool focusable =
      std::any_of(constituents_.begin(), constituents_.end(), [](const auto& c) { return c->TakesFocus(); });
  setActiveFocusOnTab(focusable);
  InstallAccessibility();
}

QuickControl::~QuickControl() {
  // The control loses its site first; the constituents' items go next, while this object can
  // still hear their last events.
  Unsite();
  for (auto& c : constituents_)
    if (const auto* view = dynamic_cast<const QuickView*>(c.get())) delete view->item();
  constituents_.clear();
}

QQuickItem* QuickControl::itemOf(std::string_view constituent) const {
  for (const auto& c : constituents_)
    if (c->name() == constituent)
      if (const auto* view = dynamic_cast<const QuickView*>(c.get())) return view->item();
  return nullptr;
}

double QuickControl::twipsPerPixel() const {
  return qtgui::TwipsPerPixel(host_.twipsPerPixel, window() != nullptr ? window()->screen() : nullptr);
}

QRectF QuickControl::ToPixels(float left, float top, float width, float height) const {
  const double tpp = twipsPerPixel();
  // Far beyond any screen: keep the arithmetic in range.
  auto px = [tpp](double twips) { return std::clamp(twips / tpp, -1e8, 1e8); };
  return {px(left), px(top), px(width), px(height)};
}

void QuickControl::ShowExtent() {
  const QRectF r = ToPixels(0, 0, extentWidth, extentHeight);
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
  Relayout();
  ResizedTo(newGeometry.width(), newGeometry.height(), twipsPerPixel());
}

// Qt Quick's own handler tells assistive technology of the focus; the control's accessible
// object tells it once, wherever in the control the focus lands (accessible.h).
void QuickControl::focusInEvent(QFocusEvent* event) {
  if (!FromOutside(event->reason())) return;
  // The focus arrives from outside: to the first shown editor in tab order, or to the control.
  if (const auto* view = dynamic_cast<const QuickView*>(FirstEditor()); view != nullptr && view->item() != nullptr) {
    view->item()->forceActiveFocus(event->reason());
    return;
  }
  GotFocus();
}

void QuickControl::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange && value.window != nullptr) WatchFocus(*value.window);
}

void QuickControl::Changed() { AnnounceChanges(*this); }

}  // namespace host::quick
