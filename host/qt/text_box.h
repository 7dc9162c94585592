// A text box on the Qt host: a frameless QLineEdit that holds the text the user edits, and tells
// the control of keys (KeyDown, KeyPress, KeyUp), changes, double clicks and the focus leaving.
#pragma once

#include "host/qt/constituents.h"
#include "host/stock_constituents.h"

class QLineEdit;

namespace host::qt {

class QtTextBox : public QtConstituent<TextBoxConstituent> {
 public:
  QtTextBox(QtControl& owner, const ConstituentDesign& design);

  // Design-time text is not a change the control hears of.
  void ApplyDesign(const ConstituentDesign& design) override;

  BStr Text() override;
  void Text(const BStr& value) override;  // Change comes from the line edit
  void Locked(std::int16_t value) override;
  using TextBoxConstituent::Locked;
  void BackColor(std::int32_t value) override;
  using TextBoxConstituent::BackColor;
  void FontSize(float value) override;  // 380 for a size that is not positive
  using TextBoxConstituent::FontSize;

 protected:
  bool ApplySetting(const Setting& s) override;  // Text

 private:
  QLineEdit* edit_;
};

}  // namespace host::qt
