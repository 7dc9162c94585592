// The Qt host's constituents: each of the shared kinds (host/stock_constituents.h,
// host/object_constituent.h) shown by a child widget of the control, or, for those that only draw
// (image, label, line), by the control's own widget. The kind keeps the state in twips as set; the
// widget shows the place at the screen's resolution, the visibility, and takes the focus.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainter;

#include <string>

#include "host/constituent.h"
#include "host/qtgui/colours.h"
#include "host/site.h"

namespace host::qt {

class QtControl;

// The place of a constituent in the control's pixels.
QRect PixelsOf(const QtControl& owner, const Constituent& c);

// The child widget that shows a constituent; null while a constituent that makes it late has
// not made it yet, and for one that the control's widget draws.
//
// A constituent that only draws is windowless: it has no widget of its own, and the control's
// widget draws it, under every constituent that has one, and hands it the mouse. It gets a widget
// of its own when a tool or a test asks for one (QtControl::widgetOf), and keeps it.
class QtView {
 public:
  virtual ~QtView() = default;
  QWidget* widget() const { return widget_; }

  // Drawn by the control's widget now.
  virtual bool Windowless() const { return false; }
  // Draws it in the control's coordinates, when it is windowless and visible.
  virtual void Draw(QPainter&) {}
  // Whether a mouse press at this point of the control is its own (it is windowless and visible).
  virtual bool Catches(QPoint) const { return false; }
  // From now on shown by a widget of its own.
  virtual void GiveWidget() {}

 protected:
  // Call once the widget exists.
  void Adopt(QWidget* widget, const std::string& name) {
    widget_ = widget;
    widget->setObjectName(QString::fromStdString(name));
  }

 private:
  QPointer<QWidget> widget_;
};

template <class Kind>
class QtConstituent : public Kind, public QtView {
 public:
  QtConstituent(QtControl& owner, const ConstituentDesign& design) : Kind(owner, design), owner_(owner) {}

  void Place() override {
    if (widget() != nullptr) widget()->setGeometry(PixelsOf(owner_, *this));
  }

 protected:
  bool Draws() const override { return true; }
  void Show() override {
    if (this->visible) Realize();
    if (widget() != nullptr) widget()->setVisible(this->visible);
  }
  void Focus() override {
    Realize();
    widget()->setFocus(Qt::OtherFocusReason);
  }
  // Builds the widget of a constituent that makes it only when first shown or focused.
  virtual void Realize() {}
  void Adopt(QWidget* widget) { QtView::Adopt(widget, this->name()); }

  QtControl& owner_;
};

// Whether the focus left a constituent for a place within the form: the window losing
// activation or a pop-up opening does not move the focus within it.
inline bool FromOutside(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The constituent classes the Qt host makes, and the object classes it knows by ProgID.
const ConstituentClasses& QtClasses();

}  // namespace host::qt
