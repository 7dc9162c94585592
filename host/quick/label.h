// The label and the line on the Qt Quick host: items that paint what the shared kinds hold.
#pragma once

#include "host/quick/constituents.h"
#include "host/stock_constituents.h"

namespace host::quick {

// A label: its caption in its font and colours, aligned as set, on an opaque or transparent
// background. A click on it is Click, a double click DblClick.
class QuickLabel : public QuickConstituent<LabelConstituent> {
 public:
  QuickLabel(QuickControl& owner, const ConstituentDesign& design);

  void ApplyDesign(const ConstituentDesign& design) override;

 protected:
  void ShowLook() override;
};

// A line: drawn from (X1, Y1) to (X2, Y2) over the whole control, one pixel wide, taking no clicks.
class QuickLine : public QuickConstituent<LineConstituent> {
 public:
  QuickLine(QuickControl& owner, const ConstituentDesign& design);
  void Place() override;
};

}  // namespace host::quick
