// The reference host's constituents. Their state is public so that tests can look at what a
// control set; every member the control calls is logged and can be made to fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/constituents.h"
#include "host/design.h"
#include "host/font.h"
#include "platform/dispatch.h"

namespace host::memory {

class ControlInstance;

// What every constituent shares: its name, its place, its visibility.
class MemoryConstituent {
 public:
  MemoryConstituent(ControlInstance& owner, const ConstituentDesign& design);
  virtual ~MemoryConstituent() = default;

  const std::string& name() const { return name_; }
  ConstituentKind kind() const { return kind_; }

  float left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  std::int16_t tabIndex = 0;

 protected:
  // Checks injected failures, then logs. Call before changing state.
  void BeforeGet(std::string_view member, const std::string& shown);
  void BeforeSet(std::string_view member, const std::string& shown);
  void BeforeCall(std::string_view member, const std::string& arguments);
  // Applies the design-time setting; false when this kind of constituent does not know it.
  virtual bool ApplySetting(const Setting& s);
  void ApplyDesign(const ConstituentDesign& design);

  ControlInstance& owner_;

 private:
  std::string name_;
  ConstituentKind kind_;
};

class MemoryLabel : public MemoryConstituent, public Label {
 public:
  MemoryLabel(ControlInstance& owner, const ConstituentDesign& design);

  BStr caption;
  std::int32_t foreColor = 0x80000012;
  std::int32_t backColor = 0x8000000F;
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
  void Move(float left, std::optional<float> top, std::optional<float> width,
            std::optional<float> height) override;

 private:
  bool ApplySetting(const Setting& s) override;
};

class MemoryTextBox : public MemoryConstituent, public TextBox {
 public:
  MemoryTextBox(ControlInstance& owner, const ConstituentDesign& design);

  BStr text;
  std::int16_t locked = 0;
  std::int32_t backColor = 0x80000005;
  FontDesc font;

  BStr Text() override;
  void Text(const BStr& value) override;  // raises Change when the text really changes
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

 private:
  bool ApplySetting(const Setting& s) override;
};

class MemoryLine : public MemoryConstituent, public Line {
 public:
  MemoryLine(ControlInstance& owner, const ConstituentDesign& design);

  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  void X1(float value) override;
  void Y1(float value) override;
  void X2(float value) override;
  void Y2(float value) override;

 private:
  bool ApplySetting(const Setting& s) override;
};

// A constituent reached by member name, through the host's wrapper: the wrapper's members
// (Move, Visible, Width, Left, Top, Height, SetFocus) first, then the object's own.
class MemoryObject : public MemoryConstituent, public platform::Dispatch {
 public:
  MemoryObject(ControlInstance& owner, const ConstituentDesign& design);

  std::string progId;
  // The object's own saved state, as the designer left it.
  std::vector<Setting> propertyBag;
  // The arguments of the last Move, as passed (their types included).
  std::vector<platform::Variant> lastMoveArgs;

  platform::Variant Get(std::string_view member) override;
  void Let(std::string_view member, const platform::Variant& value) override;
  platform::Variant Call(std::string_view member, std::span<const platform::Variant> args) override;

  const platform::Variant* BagEntry(std::string_view key) const;

  // Applies the design-time settings, the object's own through LetOwn. The host calls it once the
  // object is fully made, so that a derived class's own members take part.
  void ApplyDesignSettings(const ConstituentDesign& design);

 protected:
  // The object's own members; the defaults know none (438).
  virtual platform::Variant GetOwn(std::string_view member);
  virtual void LetOwn(std::string_view member, const platform::Variant& value);
  virtual platform::Variant CallOwn(std::string_view member, std::span<const platform::Variant> args);
  virtual void SetFocus();
};

// Makes the constituent a design asks for; 438 for a setting the kind does not know, 5 for an
// object class the host cannot create.
std::unique_ptr<MemoryConstituent> CreateConstituent(ControlInstance& owner,
                                                     const ConstituentDesign& design);

}  // namespace host::memory
