// The stock constituents, label, text box and line, as every host keeps them: their design-time
// settings, the members the controls use, and the text box's typing sequence. A host derives from
// them to show them, and tells the text box what its user typed and edited.
#pragma once

#include <cstdint>
#include <optional>

#include "host/constituent.h"
#include "host/constituents.h"
#include "host/font.h"

namespace host {

// Defaults of the stock controls, as colour values (system colours, 0x800000nn).
inline constexpr std::int32_t kLabelForeColor = static_cast<std::int32_t>(0x80000012);    // button text
inline constexpr std::int32_t kLabelBackColor = static_cast<std::int32_t>(0x8000000F);    // button face
inline constexpr std::int32_t kTextBoxBackColor = static_cast<std::int32_t>(0x80000005);  // window background
inline constexpr std::int32_t kLineColor = static_cast<std::int32_t>(0x80000008);         // window text

class LabelConstituent : public Constituent, public Label {
 public:
  LabelConstituent(SiteBase& site, const ConstituentDesign& design) : Constituent(site, design) {}

  BStr caption;
  std::int32_t foreColor = kLabelForeColor;
  std::int32_t backColor = kLabelBackColor;
  std::int16_t backStyle = 1;  // 0 transparent, 1 opaque
  std::int16_t alignment = 0;  // 0 left, 1 right, 2 centre
  FontDesc font;

  BStr Caption() override;
  void Caption(const BStr& value) override;
  float Height() override;
  void Height(float value) override;
  void Width(float value) override;
  void FontSize(float value) override;
  void BackColor(std::int32_t value) override;
  void Move(float left, std::optional<float> top, std::optional<float> width, std::optional<float> height) override;

 protected:
  // Caption, ForeColor, BackColor, BackStyle, Alignment, Font.
  bool ApplySetting(const Setting& s) override;
  // Shows a new caption, font size or colour.
  virtual void ShowLook() {}
};

class TextBoxConstituent : public Constituent, public TextBox {
 public:
  TextBoxConstituent(SiteBase& site, const ConstituentDesign& design) : Constituent(site, design) {}

  BStr text;
  std::int16_t locked = 0;  // -1 or 0
  std::int32_t backColor = kTextBoxBackColor;
  FontDesc font;

  bool TakesFocus() const override { return true; }

  // The typing of one key, in a keyboard's order: KeyDown, KeyPress, the box's own edit (which
  // tells Edited), KeyUp. A host calls them from its toolkit's key events.
  void KeyDown(std::int16_t keyCode, std::int16_t shift);
  // KeyPress with the typed character, which the handlers may change by reference: the character
  // they left, 0 when they dropped it; 6 or 13 when they left what is no character.
  char16_t KeyPress(char16_t typed);
  void KeyUp(std::int16_t keyCode, std::int16_t shift);
  // The text the user's edit left: Change when it differs.
  void Edited(BStr value);
  // The whole sequence for one key typed at the end of the text, the box acting on the character
  // the handlers left and on its lock as it is then.
  void Type(char16_t character, std::int16_t shift = 0);

  BStr Text() override;
  void Text(const BStr& value) override;  // Change when the text really changes

  std::int16_t Locked() override;
  void Locked(std::int16_t value) override;
  std::int32_t BackColor() override;
  void BackColor(std::int32_t value) override;
  float FontSize() override;
  void FontSize(float value) override;
  float Width() override;
  void Width(float value) override;
  float Height() override;
  void Height(float value) override;
  void Visible(std::int16_t value) override;
  void SetFocus() override;
  void Move(float left, std::optional<float> top) override;

 protected:
  // Text, Locked, BackColor, Font.
  bool ApplySetting(const Setting& s) override;
  // Shows a text that the control or the design set; the user's edits are the host's own.
  virtual void ShowText() {}
  // Shows a new lock, colour or font size.
  virtual void ShowLook() {}
};

class LineConstituent : public Constituent, public Line {
 public:
  LineConstituent(SiteBase& site, const ConstituentDesign& design) : Constituent(site, design) {}

  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips

  void X1(float value) override;
  void Y1(float value) override;
  void X2(float value) override;
  void Y2(float value) override;

 protected:
  bool ApplySetting(const Setting& s) override;  // X1, Y1, X2, Y2
};

// The font of a design-time Font setting; 13 when it is not a font object.
FontDesc FontOf(const platform::Variant& v);

}  // namespace host
