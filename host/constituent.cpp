/*
 * Keeps a constituent's state and routes each member the control uses through the site's Using,
 * before anything changes. ApplyDesign passes each setting to the virtual ApplySetting, so a
 * derived kind handles its own names and hands the rest down, then calls Show and Place once.
 * Place, Show, Draws and Focus are the hooks where a drawing host acts.
 */
#include "host/constituent.h"

#include "host/site.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host {

using platform::Variant;

namespace {
// What a real toolkit answers when a hidden control is asked to take the focus.
constexpr char kHiddenFocus[] = "Invalid procedure call or argument: a hidden control cannot take the focus";
}  // namespace

float Twips(const Variant& v) { return static_cast<float>(platform::ToDouble(v)); }

Constituent::Constituent(SiteBase& site, const ConstituentDesign& design)
    : site_(site), name_(design.name), kind_(design.kind) {}

void Constituent::ApplyDesign(const ConstituentDesign& design) {
  for (const auto& s : design.settings)
    if (!ApplySetting(s))
      platform::Raise(platform::kNotSupported, "Design-time setting " + s.name + " is unknown to " + name_);
  Show();
  Place();
}

bool Constituent::ApplySetting(const Setting& s) {
  if (s.name == "Left") left = Twips(s.value);
  else if (s.name == "Top") top = Twips(s.value);
  else if (s.name == "Width") width = Twips(s.value);
  else if (s.name == "Height") height = Twips(s.value);
  else if (s.name == "Visible") visible = platform::ToBoolean(s.value) != 0;
  else if (s.name == "TabIndex") tabIndex = static_cast<std::int16_t>(platform::ToLong(s.value));
  else return false;
  return true;
}

void Constituent::Use(Access access, std::string_view member, std::span<const Variant> values) {
  site_.Using(name_, access, member, values);
}

void Constituent::Use(Access access, std::string_view member, const Variant& value) {
  Use(access, member, std::span<const Variant>(&value, 1));
}

Variant Constituent::Read(std::string_view member, Variant value) {
  Use(Access::Get, member, value);
  return value;
}

void Constituent::SetCoordinate(std::string_view member, float& field, float value) {
  Use(Access::Set, member, Variant::Single(value));
  field = value;
  Place();
}

void Constituent::SetVisible(bool value) {
  // Taken before visible changes: only hiding a shown constituent that takes the focus tells the
  // listener its editor closed.
  const bool closing = visible && !value && TakesFocus();
  visible = value;
  Show();
  if (closing && site_.listener() != nullptr) site_.listener()->EditorClosed(name_);
}

void Constituent::Focus() { site_.FocusOn(*this); }

void Constituent::MoveTo(float l, std::optional<float> t, std::optional<float> w, std::optional<float> h) {
  left = l;
  if (t) top = *t;
  // Each later value counts only with those before it: MoveTo(10, {}, 50) sets left to 10 and
  // keeps top and width.
  if (t && w) width = *w;
  if (t && w && h) height = *h;
  Place();
}

void Constituent::TakeFocus() {
  if (!visible) platform::Raise(platform::kInvalidCall, kHiddenFocus);
  Focus();
}

void Constituent::RefuseUndrawnSize(float size) const {
  // The negated test refuses a NaN size as well as 0 or a negative one.
  if (Draws() && !(size > 0)) platform::Raise(platform::kInvalidPropertyValue);
}

}  // namespace host
