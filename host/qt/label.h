// A label on the Qt host: drawn by the control's widget, the caption in the label's colours, font
// and alignment, as a QLabel draws it, and clicks on it told to the control; or, once asked for a
// widget, a QLabel that does the same.
#pragma once

#include "host/qt/constituents.h"
#include "host/stock_constituents.h"

class QLabel;

namespace host::qt {

class QtLabel : public QtConstituent<LabelConstituent> {
 public:
  QtLabel(QtControl& owner, const ConstituentDesign& design);

  void ApplyDesign(const ConstituentDesign& design) override;

  void Place() override;
  bool Windowless() const override { return label_ == nullptr; }
  void Draw(QPainter& painter) override;
  bool Catches(QPoint at) const override;
  void GiveWidget() override;

 protected:
  void Show() override;
  void ShowLook() override;

 private:
  void Repaint();
  // The palette the caption is drawn with, and its roles for the text and the background.
  QPalette Palette(QPalette::ColorRole& fore, QPalette::ColorRole& back) const;

  QLabel* label_ = nullptr;
};

}  // namespace host::qt
