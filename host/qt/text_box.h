// A text box on the Qt host: a frameless QLineEdit that shows the text and tells the text box's
// typing sequence of its keys and edits, and the control of double clicks and the focus leaving.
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

 protected:
  void ShowText() override;
  void ShowLook() override;

 private:
  QLineEdit* edit_;
};

}  // namespace host::qt
