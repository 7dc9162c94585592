/*
 * Routes member access on a design-time object constituent by name. Get, Let and Call answer the
 * wrapper's members themselves and pass any other name to GetOwn, LetOwn or CallOwn. A subclass
 * for the object's ProgID overrides those three; by default they raise no-such-member naming the
 * ProgID. Each wrapper access goes through Read or Use, and changes end in Place or SetVisible so
 * the site sees the new layout.
 */
#include "host/object_constituent.h"

#include "host/site.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host {

using platform::SameName;
using platform::Variant;

ObjectConstituent::ObjectConstituent(SiteBase& site, const ConstituentDesign& design)
    : Constituent(site, design), progId(design.progId), propertyBag(design.propertyBag) {}

// Searches by exact name and returns null when the key is absent. The pointer points into the
// design's own bag, not a copy.
const Variant* ObjectConstituent::BagEntry(std::string_view key) const {
  for (const auto& s : propertyBag)
    if (s.name == key) return &s.value;
  return nullptr;
}

Variant ObjectConstituent::Get(std::string_view member) {
  if (SameName(member, "Left")) return Read(member, Variant::Single(left));
  if (SameName(member, "Top")) return Read(member, Variant::Single(top));
  if (SameName(member, "Width")) return Read(member, Variant::Single(width));
  if (SameName(member, "Height")) return Read(member, Variant::Single(height));
  if (SameName(member, "Visible")) return Read(member, Variant::Boolean(visible));
  return GetOwn(member);
}

// Only Visible and Width are wrapper assignments here; any other name, Left, Top and Height
// included, reaches LetOwn. Values convert with the site's locale, and Use is called before the
// state changes.
void ObjectConstituent::Let(std::string_view member, const Variant& value) {
  const platform::Locale& locale = site_.Locale();
  if (SameName(member, "Visible")) {
    Use(Access::Set, member, value);
    SetVisible(platform::ToBoolean(value, locale) != 0);
  } else if (SameName(member, "Width")) {
    Use(Access::Set, member, value);
    width = static_cast<float>(platform::ToDouble(value, locale));
    Place();
  } else {
    LetOwn(member, value);
  }
}

// Move is positional, and a missing argument keeps the current value: Move(100, missing, 300) sets
// left 100 and width 300 and keeps top and height.
Variant ObjectConstituent::Call(std::string_view member, std::span<const Variant> args) {
  if (SameName(member, "Move")) {
    if (args.empty() || args.size() > 4)
      platform::Raise(platform::kInvalidCall, "Move takes Left and up to three more arguments");
    Use(Access::Call, member, args);
    float moved[4] = {left, top, width, height};
    for (std::size_t i = 0; i < args.size(); ++i)
      if (!args[i].IsMissing()) moved[i] = static_cast<float>(platform::ToDouble(args[i], site_.Locale()));
    // A conversion error raises inside the loop before any field is written, leaving the position
    // and lastMoveArgs as they were.
    left = moved[0];
    top = moved[1];
    width = moved[2];
    height = moved[3];
    Place();
    lastMoveArgs.assign(args.begin(), args.end());
    return {};
  }
  if (SameName(member, "SetFocus")) {
    if (!args.empty()) platform::Raise(platform::kInvalidCall, "SetFocus takes no arguments");
    Use(Access::Call, member);
    TakeFocus();
    return {};
  }
  return CallOwn(member, args);
}

Variant ObjectConstituent::GetOwn(std::string_view member) { platform::RaiseNoSuchMember(progId, member); }
void ObjectConstituent::LetOwn(std::string_view member, const Variant&) { platform::RaiseNoSuchMember(progId, member); }
Variant ObjectConstituent::CallOwn(std::string_view member, std::span<const Variant>) {
  platform::RaiseNoSuchMember(progId, member);
}

}  // namespace host
