// Design-time data: the constituents a control needs, with their settings, as plain data.
// A host creates the constituents from it before the control's Initialize.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture.h"
#include "platform/variant.h"

namespace host {

enum class ConstituentKind : std::uint8_t { Label, TextBox, Line, Object };

struct Setting {
  std::string name;
  platform::Variant value;
};

// Settings by name. Geometry: Left, Top, Width, Height (Line: X1, Y1, X2, Y2), in twips.
// Others a host understands: Caption, Text, Visible, TabIndex, ForeColor, BackColor,
// BackStyle (0 transparent, 1 opaque), Alignment (0 left, 1 right, 2 centre), Font (a StdFont
// object), and an object constituent's own members (a date picker's Value, MinDate, MaxDate).
struct ConstituentDesign {
  std::string name;
  ConstituentKind kind;
  std::string progId;  // Object constituents: the class to create
  std::vector<Setting> settings;
  std::vector<Setting> propertyBag;  // Object constituents: their own saved state

  const platform::Variant* Find(std::string_view setting) const;
};

struct ControlDesign {
  float width;  // extent before initialization, twips
  float height;
  std::int32_t backColor;
  Picture picture;
  std::vector<ConstituentDesign> constituents;  // from the bottom of the stacking order up
  // Pictures of the constituents that are one colour along every row, as their rows.
  std::vector<PictureRows> pictureRows;

  const ConstituentDesign* Find(std::string_view name) const;
};

}  // namespace host
