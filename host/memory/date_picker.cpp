/*
 * Gives the reference host's date picker its own state. Value, Font, MinDate and MaxDate are
 * answered here, and every other member falls through to the object constituent. Value starts at
 * the host's clock, and the range starts at the picker's first and last dates. Design-time
 * settings fill these fields before the control runs.
 */
#include "host/memory/date_picker.h"

#include "host/date_picker.h"
#include "host/memory/control_instance.h"
#include "host/stock_constituents.h"
#include "platform/classinfo.h"
#include "platform/convert.h"

namespace host::memory {

using platform::Variant;

MemoryDatePicker::MemoryDatePicker(ControlInstance& owner, const ConstituentDesign& design)
    : MemoryObject(owner, design),
      value(owner.host().clock()),
      minDate(FirstPickerDate()),
      maxDate(LastPickerDate()),
      font(std::make_shared<StdFont>(FontDesc{}, owner.Locale())) {}

// Converts with the owning control's locale and bounds the result by the range as it stands now.
double MemoryDatePicker::Accept(const Variant& v) const { return AcceptDate(v, owner_.Locale(), minDate, maxDate); }

Variant MemoryDatePicker::GetOwn(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Value")) return Read(member, Variant::Date(value));
  if (SameName(member, "Font")) return Read(member, Variant::Object(font));
  if (SameName(member, "MinDate")) return Read(member, Variant::Date(minDate));
  if (SameName(member, "MaxDate")) return Read(member, Variant::Date(maxDate));
  return MemoryObject::GetOwn(member);
}

void MemoryDatePicker::LetOwn(std::string_view member, const Variant& v) {
  if (platform::SameName(member, "Value")) {
    Use(Access::Set, member, v);
    // The use is checked and logged before conversion. If Accept raises, the Set entry remains and
    // value keeps its old date.
    value = Accept(v);
    return;
  }
  MemoryObject::LetOwn(member, v);
}

bool MemoryDatePicker::ApplySetting(const Setting& s) {
  // MinDate and MaxDate are taken as given, while Value goes through Accept. A design-time Value
  // is therefore bounded only by the range settings applied before it.
  if (s.name == "MinDate") minDate = platform::ToDate(s.value);
  else if (s.name == "MaxDate") maxDate = platform::ToDate(s.value);
  else if (s.name == "Value") value = Accept(s.value);
  else if (s.name == "Font") font = std::make_shared<StdFont>(FontOf(s.value), owner_.Locale());
  else return MemoryObject::ApplySetting(s);
  return true;
}

}  // namespace host::memory
