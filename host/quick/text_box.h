// A text box on the Qt Quick host: a QML TextInput on its background, made the first time the
// box is shown or focused (a field that is never edited makes none). The shared text box keeps the
// text and runs the typing; the TextInput shows the text and edits it, and tells of double clicks
// and the focus leaving.
#pragma once

#include "host/quick/constituents.h"
#include "host/stock_constituents.h"

namespace host::quick {

class QuickTextBox : public QuickEditor<TextBoxConstituent> {
 public:
  QuickTextBox(QuickControl& owner, const ConstituentDesign& design);

 protected:
  void Made(QQuickItem& box) override;
  void ShowText() override;
  void ShowLook() override;
};

}  // namespace host::quick
