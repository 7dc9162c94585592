// The Qt host's constituents: each pairs a child widget of the control with the member interface
// the control uses (Label, TextBox, Line, or members by name for object constituents).
// Places and sizes are kept in twips as set; the widget shows them at the screen's resolution.
#pragma once

#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/constituents.h"
#include "host/design.h"
#include "host/font.h"
#include "platform/dispatch.h"

class QLabel;
class QLineEdit;

namespace host::qt {

class QtControl;

class QtConstituent {
 public:
  QtConstituent(QtControl& owner, const ConstituentDesign& design);
  virtual ~QtConstituent() = default;
  QtConstituent(const QtConstituent&) = delete;
  QtConstituent& operator=(const QtConstituent&) = delete;

  const std::string& name() const { return name_; }
  ConstituentKind kind() const { return kind_; }
  QWidget* widget() const { return widget_; }
  std::int16_t tabIndex() const { return tabIndex_; }
  bool visible() const { return visible_; }
  // Whether the user can put the focus into it (text boxes and pickers, when shown).
  virtual bool TakesFocus() const { return false; }

  // Shows the twips rectangle at the control's current resolution.
  virtual void Place();

 protected:
  // Call from the derived constructor once the widget exists.
  void Adopt(QWidget* widget);
  // Applies the design-time settings; 438 for one this kind does not know.
  void ApplyDesign(const ConstituentDesign& design);
  virtual bool ApplySetting(const Setting& s);
  void SetVisible(bool value);
  void TakeFocus();  // 5 when hidden, like a real toolkit
  // Builds the widget of a constituent that makes it only when first shown or focused.
  virtual void Realize() {}

  QtControl& owner_;
  float left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // twips

 private:
  std::string name_;
  ConstituentKind kind_;
  QPointer<QWidget> widget_;
  std::int16_t tabIndex_ = 0;
  bool visible_ = true;
};

class QtLabel : public QtConstituent, public Label {
 public:
  QtLabel(QtControl& owner, const ConstituentDesign& design);

  BStr Caption() override;
  void Caption(const BStr& value) override;
  float Height() override;
  void Height(float value) override;
  void Width(float value) override;
  void FontSize(float value) override;
  void BackColor(std::int32_t value) override;
  void Move(float left, std::optional<float> top, std::optional<float> width,
            std::optional<float> height) override;

 private:
  bool ApplySetting(const Setting& s) override;
  void Repaint();

  QLabel* label_;
  FontDesc font_;
  std::int32_t foreColor_;
  std::int32_t backColor_;
  std::int16_t backStyle_ = 1;  // 0 transparent, 1 opaque
  std::int16_t alignment_ = 0;  // 0 left, 1 right, 2 centre
};

class QtTextBox : public QtConstituent, public TextBox {
 public:
  QtTextBox(QtControl& owner, const ConstituentDesign& design);

  BStr Text() override;
  void Text(const BStr& value) override;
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

  bool TakesFocus() const override { return visible(); }

 private:
  bool ApplySetting(const Setting& s) override;

  QLineEdit* edit_;
  FontDesc font_;
  std::int32_t backColor_;
};

class QtLine : public QtConstituent, public Line {
 public:
  QtLine(QtControl& owner, const ConstituentDesign& design);

  void X1(float value) override;
  void Y1(float value) override;
  void X2(float value) override;
  void Y2(float value) override;

  // The line's widget spans the whole control and paints the segment inside it.
  void Place() override;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips

 private:
  bool ApplySetting(const Setting& s) override;
};

// A constituent reached by member name, through the host's wrapper: the wrapper's members
// (Move, Visible, Left, Top, Width, Height, SetFocus) first, then the object's own.
class QtObject : public QtConstituent, public platform::Dispatch {
 public:
  QtObject(QtControl& owner, const ConstituentDesign& design);

  platform::Variant Get(std::string_view member) override;
  void Let(std::string_view member, const platform::Variant& value) override;
  platform::Variant Call(std::string_view member, std::span<const platform::Variant> args) override;

  // Applies the design-time settings, those the wrapper does not know through LetOwn.
  void ApplyDesignSettings(const ConstituentDesign& design);

 protected:
  virtual platform::Variant GetOwn(std::string_view member);
  virtual void LetOwn(std::string_view member, const platform::Variant& value);
  virtual platform::Variant CallOwn(std::string_view member, std::span<const platform::Variant> args);
  // Design-time settings of the object's own; 438 for unknown ones.
  virtual void ApplyOwnSetting(const Setting& s);

  std::string progId_;
};

// Makes the constituent a design asks for; 5 for an object class the host cannot create.
std::unique_ptr<QtConstituent> CreateConstituent(QtControl& owner, const ConstituentDesign& design);

// Colours: an RGB colour value (0x00BBGGRR), or a system colour (0x800000nn) from the palette.
QColor ColorOf(std::int32_t colour, const QPalette& palette);
// The palette role of a system colour; none for an RGB colour or an unknown system colour.
std::optional<QPalette::ColorRole> RoleOf(std::int32_t colour);
QFont FontFrom(const FontDesc& desc);

}  // namespace host::qt
