// One control on a Qt form: a QWidget whose children are the control's constituents, created
// from its design-time data in stacking order (later ones on top), and the site through which
// the control reaches its container.
//
// The control's extent and its constituents' places are kept in twips, as the control sets
// them, and shown at the screen's resolution; a read gives back what was set, not a value
// rounded to pixels. The life cycle is the site's (host/site.h); this host traces it.
#pragma once

#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/qt/qt_host.h"
#include "host/qtgui/qt_site.h"
#include "host/user_control.h"

namespace host::qt {

class QtControl : public QWidget, public qtgui::QtSite<QtControl, QtHost> {
 public:
  // Creates the constituents and hands the control its site. Delivers nothing yet.
  QtControl(QtHost& host, std::string name, std::shared_ptr<UserControl> control, QWidget* parent = nullptr);
  ~QtControl() override;
  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  // The constituent's widget, for tests and tools; null for an unknown name. A windowless one
  // gets a widget of its own now, and so does every windowless one above it, to keep their order.
  QWidget* widgetOf(std::string_view constituent) const;
  // Gives every windowless constituent a widget of its own from now on.
  void GiveWidgets() { GiveWidgets(0); }

  // Whether the control's parent widget stands for it before assistive technology
  // (SetAccessibleFace).
  bool hasAccessibleFace() const { return accessibleFace_; }
  void setHasAccessibleFace() { accessibleFace_ = true; }

  double twipsPerPixel() const;
  // A rectangle in twips as pixels: edges are rounded, so neighbouring rectangles stay joined.
  QRect ToPixels(float left, float top, float width, float height) const;

  QSize sizeHint() const override;

 protected:
  void ShowExtent() override;
  void ShowPicture() override;
  void Changed() override;  // tells assistive technology

  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // A click on a windowless label reaches it here: Click, DblClick.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Relayout();
  // The topmost visible windowless constituent that takes a press at this point; null for none.
  Constituent* WindowlessAt(QPoint at) const;
  // Gives a widget to each windowless constituent from this place in the stacking order up.
  void GiveWidgets(std::size_t from);

  Constituent* pressed_ = nullptr;  // a windowless constituent the left button went down on
  bool accessibleFace_ = false;
};

}  // namespace host::qt
