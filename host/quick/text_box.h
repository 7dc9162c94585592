// A text box on the Qt Quick host: a QML TextInput on its background, made the first time the
// box is shown, focused or given its font (a field that is never edited makes none); until then
// the box keeps its text itself. It tells the control of keys (KeyDown, KeyPress, KeyUp),
// changes, double clicks and the focus leaving.
#pragma once

#include <QPointer>

#include "host/quick/constituents.h"
#include "host/stock_constituents.h"

namespace host::quick {

class QuickTextBox : public QuickConstituent<TextBoxConstituent> {
 public:
  QuickTextBox(QuickControl& owner, const ConstituentDesign& design);

  BStr Text() override;
  void Text(const BStr& value) override;  // Change when the text changes
  void Locked(std::int16_t value) override;
  using TextBoxConstituent::Locked;
  void BackColor(std::int32_t value) override;
  using TextBoxConstituent::BackColor;
  void FontSize(float value) override;  // 380 for a size that is not positive
  using TextBoxConstituent::FontSize;

  // The TextInput, made now if it was not yet.
  QQuickItem* input();

 protected:
  bool ApplySetting(const Setting& s) override;  // Text
  void Realize() override;
  void Focus() override;

 private:
  void Apply();

  BStr text_;  // while there is no TextInput
  QPointer<QQuickItem> input_;
};

}  // namespace host::quick
