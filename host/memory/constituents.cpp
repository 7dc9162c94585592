#include "host/memory/constituents.h"

#include "host/memory/control_instance.h"
#include "host/memory/focus.h"
#include "platform/classinfo.h"
#include "platform/convert.h"

namespace host::memory {

using platform::Variant;

// ---- MemoryTextBox ----

MemoryTextBox::MemoryTextBox(ControlInstance& owner, const ConstituentDesign& design)
    : TextBoxConstituent(owner, design), owner_(owner) {}

bool MemoryTextBox::ApplySetting(const Setting& s) {
  if (s.name != "Text") return TextBoxConstituent::ApplySetting(s);
  text = platform::ToString(s.value);
  return true;
}

BStr MemoryTextBox::Text() {
  Use(Access::Get, "Text", Variant::String(text));
  return text;
}
void MemoryTextBox::Text(const BStr& value) {
  Use(Access::Set, "Text", Variant::String(value));
  if (value == text) return;
  text = value;
  owner_.Fire(name(), "Change");
}

void MemoryTextBox::Focus() { MoveFocus(owner_, name()); }

// ---- MemoryObject ----

MemoryObject::MemoryObject(ControlInstance& owner, const ConstituentDesign& design)
    : ObjectConstituent(owner, design), propertyBag(design.propertyBag), owner_(owner) {}

const Variant* MemoryObject::BagEntry(std::string_view key) const {
  for (const auto& s : propertyBag)
    if (s.name == key) return &s.value;
  return nullptr;
}

Variant MemoryObject::Call(std::string_view member, std::span<const Variant> args) {
  Variant result = ObjectConstituent::Call(member, args);
  if (platform::SameName(member, "Move")) lastMoveArgs.assign(args.begin(), args.end());
  return result;
}

void MemoryObject::Focus() { MoveFocus(owner_, name()); }

}  // namespace host::memory
