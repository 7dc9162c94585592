// One control in a Qt Quick scene: an item whose child items are the control's constituents,
// created from its design-time data in stacking order (later ones on top), and the site through
// which the control reaches its container.
//
// The control's extent and its constituents' places are kept in twips, as the control sets them,
// and shown in logical pixels; a read gives back what was set. The life cycle is the site's
// (host/site.h); this host traces it.
#pragma once

#include <QQuickItem>
#include <QRectF>

#include <memory>
#include <string>
#include <string_view>

#include "host/qtgui/qt_site.h"
#include "host/quick/quick_host.h"
#include "host/user_control.h"

namespace host::quick {

class QuickControl : public QQuickItem, public qtgui::QtSite<QuickControl, QuickHost> {
 public:
  // Creates the constituents and hands the control its site. Delivers nothing yet.
  QuickControl(QuickHost& host, std::string name, std::shared_ptr<UserControl> control, QQuickItem* parent = nullptr);
  ~QuickControl() override;
  QuickControl(const QuickControl&) = delete;
  QuickControl& operator=(const QuickControl&) = delete;

  // The constituent's item, for tests and tools; null for an unknown name, or one not made yet.
  QQuickItem* itemOf(std::string_view constituent) const;

  // Whether the control's parent item stands for it before assistive technology
  // (SetAccessibleFace).
  bool hasAccessibleFace() const { return accessibleFace_; }
  void setHasAccessibleFace() { accessibleFace_ = true; }

  double twipsPerPixel() const;
  // A rectangle in twips as logical pixels.
  QRectF ToPixels(float left, float top, float width, float height) const;

 protected:
  void ShowExtent() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void focusInEvent(QFocusEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void Changed() override;  // tells assistive technology

 private:
  void Relayout();

  bool applying_ = false;  // the item takes the extent the control set
  bool accessibleFace_ = false;
};

}  // namespace host::quick
