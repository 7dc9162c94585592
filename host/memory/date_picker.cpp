#include "host/memory/date_picker.h"

#include <cmath>

#include "host/memory/control_instance.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"

namespace host::memory {

using platform::Variant;

namespace {
// The widest range the picker supports; a design may narrow it. Functions, not constants: the
// date arithmetic is not ready during static initialization.
double FirstDate() { return platform::DateSerial(1601, 1, 1); }
double LastDate() { return platform::DateSerial(9999, 12, 31); }
}  // namespace

MemoryDatePicker::MemoryDatePicker(ControlInstance& owner, const ConstituentDesign& design)
    : MemoryObject(owner, design),
      value(owner.host().clock()),
      minDate(FirstDate()),
      maxDate(LastDate()),
      font(std::make_shared<StdFont>(FontDesc{}, owner.Locale())) {}

double MemoryDatePicker::Accept(const Variant& v) const {
  double serial = 0;
  try {
    serial = platform::ToDate(v, owner_.Locale());
  } catch (const platform::RuntimeError&) {
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: not a date");
  }
  // The last day counts whole, whatever its time of day.
  if (!(serial >= minDate && std::floor(serial) <= maxDate))
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: date out of range");
  return serial;
}

Variant MemoryDatePicker::GetOwn(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Value")) {
    BeforeGet(member, Describe(Variant::Date(value)));
    return Variant::Date(value);
  }
  if (SameName(member, "Font")) {
    BeforeGet(member, "<font>");
    return Variant::Object(font);
  }
  if (SameName(member, "MinDate")) {
    BeforeGet(member, Describe(Variant::Date(minDate)));
    return Variant::Date(minDate);
  }
  if (SameName(member, "MaxDate")) {
    BeforeGet(member, Describe(Variant::Date(maxDate)));
    return Variant::Date(maxDate);
  }
  return MemoryObject::GetOwn(member);
}

void MemoryDatePicker::LetOwn(std::string_view member, const Variant& v) {
  if (platform::SameName(member, "Value")) {
    BeforeSet(member, Describe(v));
    value = Accept(v);
    return;
  }
  MemoryObject::LetOwn(member, v);
}

bool MemoryDatePicker::ApplySetting(const Setting& s) {
  if (s.name == "MinDate") minDate = platform::ToDate(s.value);
  else if (s.name == "MaxDate") maxDate = platform::ToDate(s.value);
  else if (s.name == "Value") value = Accept(s.value);
  else if (s.name == "Font") {
    auto desc = std::dynamic_pointer_cast<StdFont>(s.value.AsObject());
    if (!desc) platform::Raise(platform::kTypeMismatch, "A font setting needs a font object");
    font = std::make_shared<StdFont>(desc->desc(), owner_.Locale());
  } else {
    return MemoryObject::ApplySetting(s);
  }
  return true;
}

}  // namespace host::memory
