// What every constituent is on any host: its name and kind, its place in twips, its visibility and
// tab index, as the design and the control set them. The host keeps the state here and adds only
// what it does beyond it, through the hooks below: a host that draws places and shows a widget,
// the reference host checks injected failures and logs every member the control uses (the site's
// Using).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/design.h"
#include "platform/variant.h"

namespace host {

class SiteBase;

// How a control uses a member: reads it, sets it, or calls it.
enum class Access : std::uint8_t { Get = 1, Set = 2, Call = 4, Any = 7 };

class Constituent {
 public:
  Constituent(SiteBase& site, const ConstituentDesign& design);
  virtual ~Constituent() = default;
  Constituent(const Constituent&) = delete;
  Constituent& operator=(const Constituent&) = delete;

  const std::string& name() const { return name_; }
  ConstituentKind kind() const { return kind_; }

  // Whether the user can put the focus into it when it is shown (text boxes, date pickers).
  virtual bool TakesFocus() const { return false; }

  // Applies the design-time settings; 438 for one this kind does not know. The host calls it
  // once the constituent is fully made, so that a derived kind's settings take part.
  virtual void ApplyDesign(const ConstituentDesign& design);

  // Shows the place (left, top, width, height); a host that draws moves its widget.
  virtual void Place() {}

  float left = 0, top = 0, width = 0, height = 0;  // twips
  bool visible = true;
  std::int16_t tabIndex = 0;

 protected:
  // A design-time setting; false when this kind does not know it. Geometry, Visible, TabIndex.
  virtual bool ApplySetting(const Setting& s);

  // Goes first in every member the control uses: the site's Using hook.
  void Use(Access access, std::string_view member, std::span<const platform::Variant> values = {});
  void Use(Access access, std::string_view member, const platform::Variant& value);
  // A member read by name: Use, then the value.
  platform::Variant Read(std::string_view member, platform::Variant value);
  // A coordinate let by name: Use, store it in `field`, then Place.
  void SetCoordinate(std::string_view member, float& field, float value);

  void SetVisible(bool value);
  // Moves to left and, where given, top, width and height (each only with those before it);
  // the omitted keep their values. Then Place.
  void MoveTo(float left, std::optional<float> top = {}, std::optional<float> width = {},
              std::optional<float> height = {});
  // 5 when hidden, as a real toolkit answers; else Focus.
  void TakeFocus();
  // 380 for a font size that is not positive, on a host that draws: its toolkit draws none.
  void RefuseUndrawnSize(float size) const;

  // What a host does beyond the state: draws it (and so refuses what its toolkit cannot draw), shows
  // the visibility, puts the focus here (by default through the site's FocusOn).
  virtual bool Draws() const { return false; }
  virtual void Show() {}
  virtual void Focus();

  SiteBase& site_;

 private:
  std::string name_;
  ConstituentKind kind_;
};

// A design-time value in twips.
float Twips(const platform::Variant& v);

}  // namespace host
