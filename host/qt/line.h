// A line on the Qt host: the segment in the window text colour, drawn by the control's widget; or,
// once asked for a widget, by a widget over the whole control that lets the mouse through.
#pragma once

#include "host/qt/constituents.h"
#include "host/stock_constituents.h"

namespace host::qt {

class QtLine : public QtConstituent<LineConstituent> {
 public:
  QtLine(QtControl& owner, const ConstituentDesign& design);

  // A widget of the line spans the whole control and paints the segment inside it.
  void Place() override;
  bool Windowless() const override { return widget() == nullptr; }
  void Draw(QPainter& painter) override;
  void GiveWidget() override;

 protected:
  void Show() override;
};

}  // namespace host::qt
