// A label on the Qt host: a QLabel that shows the caption in the label's colours, font and
// alignment, and tells the control of clicks.
#pragma once

#include "host/qt/constituents.h"
#include "host/stock_constituents.h"

class QLabel;

namespace host::qt {

class QtLabel : public QtConstituent<LabelConstituent> {
 public:
  QtLabel(QtControl& owner, const ConstituentDesign& design);

  void ApplyDesign(const ConstituentDesign& design) override;

  void Caption(const BStr& value) override;
  using LabelConstituent::Caption;
  void FontSize(float value) override;  // 380 for a size that is not positive
  void BackColor(std::int32_t value) override;

 private:
  void Repaint();

  QLabel* label_;
};

}  // namespace host::qt
