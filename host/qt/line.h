// A line on the Qt host: a widget over the whole control that paints the segment, in the window
// text colour, and lets the mouse through.
#pragma once

#include "host/qt/constituents.h"
#include "host/stock_constituents.h"

namespace host::qt {

class QtLine : public QtConstituent<LineConstituent> {
 public:
  QtLine(QtControl& owner, const ConstituentDesign& design);

  // The line's widget spans the whole control and paints the segment inside it.
  void Place() override;
};

}  // namespace host::qt
