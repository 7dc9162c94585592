// One control in a Qt Quick scene: an item whose child items are the control's constituents,
// created from its design-time data in stacking order (later ones on top), and the site through
// which the control reaches its container.
//
// The control's extent and its constituents' places are kept in twips, as the control sets them,
// and shown in logical pixels; a read gives back what was set. Container events go in the other
// hosts' order: Initialize, then ReadProperties when there is saved state, then Resize whenever
// the control gets a size.
#pragma once

#include <QQuickItem>
#include <QRectF>

#include <memory>
#include <string>
#include <string_view>

#include "host/quick/quick_host.h"
#include "host/site.h"
#include "host/user_control.h"

namespace host::quick {

class QuickControl : public QQuickItem, public SiteBase {
 public:
  // Creates the constituents and hands the control its site. Delivers nothing yet.
  QuickControl(QuickHost& host, std::string name, std::shared_ptr<UserControl> control, QQuickItem* parent = nullptr);
  ~QuickControl() override;
  QuickControl(const QuickControl&) = delete;
  QuickControl& operator=(const QuickControl&) = delete;

  // The container's events; a handler's error reaches the caller.
  void Initialize();
  void ReadProperties(PropertyBag& bag);
  void WriteProperties(PropertyBag& bag);
  void Resize(float widthTwips, float heightTwips);  // a new extent, then Resize

  // Delivers a constituent's event; a handler's error goes to the host's onError.
  bool Fire(std::string_view constituent, std::string_view event, ByRefArgs args = {}) override;

  const std::string& name() const { return name_; }
  QuickHost& host() { return host_; }
  const std::shared_ptr<UserControl>& shared() const { return control_; }

  // The constituent's item, for tests and tools; null for an unknown name, or one not made yet.
  QQuickItem* itemOf(std::string_view constituent) const;

  double twipsPerPixel() const;
  // A rectangle in twips as logical pixels.
  QRectF ToPixels(float left, float top, float width, float height) const;

  // ControlSite
  float Width() override;
  void Width(float value) override;
  float Height() override;
  void Height(float value) override;
  void Picture(const host::Picture& value) override;
  void PropertyChanged(std::string_view name) override;
  void RaiseEvent(std::int32_t dispid, ByRefArgs args) override;
  std::int32_t MsgBox(const platform::BStr& prompt, std::int32_t buttons) override;
  void DoEvents() override;

  void Trace(const QString& line);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void ApplyExtent();
  void Relayout();

  QuickHost& host_;
  std::string name_;
  float width_ = 0;  // twips
  float height_ = 0;
  bool initialized_ = false;
  bool applying_ = false;  // the item takes the extent the control set
};

}  // namespace host::quick
