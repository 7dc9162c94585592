// The Qt host's constituents: each of the shared kinds (host/stock_constituents.h,
// host/object_constituent.h) shown by a child widget of the control. The kind keeps the state in
// twips as set; the widget shows the place at the screen's resolution, the visibility, and takes
// the focus.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>

#include "host/constituent.h"
#include "host/qtgui/colours.h"
#include "host/site.h"

namespace host::qt {

class QtControl;

// The place of a constituent in the control's pixels.
QRect PixelsOf(const QtControl& owner, const Constituent& c);

// The child widget that shows a constituent; null while a constituent that makes it late has
// not made it yet.
class QtView {
 public:
  virtual ~QtView() = default;
  QWidget* widget() const { return widget_; }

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
