// Fieldlet: an inline edit field.
//
// At rest it shows its value in the label Lb with the underline Line1. A click on the label, or
// the focus arriving at the control, opens an editor in the label's place unless the text box is
// locked: the text box Txt for data type 0, the date picker dtpDate for any other data type. An
// editor closes, only hiding, when it loses the focus; closing the picker's calendar writes its
// date into the label. There is no editing flag: the state is which editor is visible and where
// the focus is. Key, double-click and change notifications of the text box reach the host as the
// control's own events, by reference where the text box passes arguments.
//
// Six properties are facades over the constituents; only the data type is kept here. No routine
// traps an error except saving, which passes over each failing step.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "field/identity.h"
#include "host/accessible.h"
#include "host/user_control.h"

namespace field {

using platform::BStr;

class Fieldlet : public host::UserControl, public host::AccessibleControl {
 public:
  // _Fieldlet. Each let ends with PropertyChanged under the name given.
  BStr Caption();  // "PCaption"
  void Caption(const BStr& value);
  BStr Text();  // "Text"
  void Text(const BStr& value);
  std::int32_t FontSize();  // "PFontSize"; get rounds halves to even, 6 beyond 32 bits
  void FontSize(std::int32_t value);
  std::int16_t Locked();  // "PLocked"
  void Locked(std::int16_t value);
  std::int32_t BackColor();  // "PBackColor"
  void BackColor(std::int32_t value);
  std::int32_t DataType() const { return dataType_; }  // "PDataType"; 0 text, any other date
  void DataType(std::int32_t value);
  BStr setDate();  // "PDate"; the picker's date as text
  void setDate(const BStr& value);

  // An editable text named by the caption, holding Text, or for a date field the picker's date
  // as setDate gives it; read-only while locked. A text set by assistive technology is the Text
  // let; a date field takes a date only in the form it shows (380 for other text) and shows it
  // in the label at once. A locked field refuses either (380) and changes nothing.
  host::AccessibleRole Role() const override { return host::AccessibleRole::EditableText; }
  host::AccessibleFace Accessible() override;
  void AccessibleText(const BStr& text) override;

  const platform::ClassInfo& Class() const override;
  platform::Variant Invoke(std::int32_t dispid, platform::InvokeKind kind,
                           std::span<const platform::Variant> args) override;
  const host::ControlDesign& Design() const override;

  void UserControl_Initialize() override;
  void UserControl_Resize() override;
  void UserControl_ReadProperties(host::PropertyBag& bag) override;
  void UserControl_WriteProperties(host::PropertyBag& bag) override;
  void UserControl_GotFocus() override;

  bool OnConstituentEvent(std::string_view constituent, std::string_view event, host::ByRefArgs args) override;

  // Handlers of the constituents' events.
  void Lb_Click();
  void Txt_LostFocus();
  void dtpDate_LostFocus();
  void dtpDate_CloseUp();
  void Txt_Change();
  void Txt_DblClick();
  void Txt_KeyPress(platform::Variant& KeyAscii);
  void Txt_KeyUp(platform::Variant& KeyCode, platform::Variant& Shift);

 private:
  // Raises one of the control's events; what the host's handler does is not looked at.
  void Fire(std::int32_t dispid, host::ByRefArgs args = {});
  BStr PickerDateText();
  std::shared_ptr<platform::Dispatch> PickerFont();

  host::Label& Lb();
  host::TextBox& Txt();
  host::Line& Line1();
  platform::Dispatch& dtpDate();

  std::int32_t dataType_ = 0;
};

const host::ControlDesign& FieldletDesign();

}  // namespace field
