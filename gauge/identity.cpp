// Class identity of Gaugekit.Gaugelet.
#include "gauge/identity.h"

#include "gauge/gaugelet.h"
#include "platform/classinfo.h"
#include "platform/convert.h"

namespace gauge {

namespace {
using namespace platform;

// The dispatch ids that Invoke switches on and kMembers publishes. DispatchByNameAndDispid expects
// exactly these three numbers for Value, Min and Max, so late-bound callers that cache an id
// depend on them. kToolboxBitmap is the resource id that library.cpp's Resource matches to hand
// out the toolbox picture.
constexpr std::int32_t kDispidValue = 0x68030000;
constexpr std::int32_t kDispidMin = 0x68030001;
constexpr std::int32_t kDispidMax = 0x68030002;
constexpr std::int32_t kToolboxBitmap = 30000;

const TypeLibInfo kTypeLib = {"Gaugekit", "{656EED00-1973-470E-884F-AE93CE44B886}", 4, 0, 0};

// Interface order: Max, Min, Value (each let, then get).
const MemberInfo kMembers[] = {
    {"Max", kDispidMax, MemberKind::Property},
    {"Min", kDispidMin, MemberKind::Property},
    {"Value", kDispidValue, MemberKind::Property},
};

const InterfaceInfo kDefaultInterface = {"_Gaugelet", "{9B24A478-E06B-48B1-9959-BE124CDBD5DC}",
                                         kInterfaceDual | kInterfaceHidden, kMembers};
// Declares no events; the control raises none.
const InterfaceInfo kEventInterface = {
    "__Gaugelet", "{BCFA8B01-FD6D-452E-BCDA-D9CCD68CE788}", kInterfaceDispatchOnly | kInterfaceHidden, {}};

// The library test reads these fields back: the prog id, the class id, isControl as true, the misc
// status and the toolbox resource. The creator lambda is how the library makes a new instance.
const ClassInfo kClass = {
    kTypeLib,
    "Gaugelet",
    "{A96DC711-F01C-45F3-85ED-8C541919DF09}",
    "Gaugekit.Gaugelet",
    kDefaultInterface,
    &kEventInterface,
    true,
    kMiscControl,
    kToolboxBitmap,
    Threading::Apartment,
    []() -> Object* { return new Gaugelet; },
};
}  // namespace

const ClassInfo& GaugeletClass() { return kClass; }
// Returns the same kClass as GaugeletClass, so the library and each instance report one identity.
const ClassInfo& Gaugelet::Class() const { return kClass; }

// A let by dispatch converts its argument with ToLong and then calls the same setter as a direct
// let, so it goes through the same range check and steps. A conversion error raises before the
// setter runs and leaves the field unchanged.
Variant Gaugelet::Invoke(std::int32_t dispid, InvokeKind kind, std::span<const Variant> args) {
  // The parameter's explicit type picks the setter overload out of each overloaded name, for
  // example the Max that takes an int32.
  auto let = [&](void (Gaugelet::*set)(std::int32_t)) {
    return [this, set](const Variant& v) { (this->*set)(ToLong(v)); };
  };
  switch (dispid) {
    case kDispidMax:
      return InvokeProperty(
          kind, args, [&] { return Variant::Long(Max()); }, let(&Gaugelet::Max));
    case kDispidMin:
      return InvokeProperty(
          kind, args, [&] { return Variant::Long(Min()); }, let(&Gaugelet::Min));
    case kDispidValue:
      return InvokeProperty(
          kind, args, [&] { return Variant::Long(Value()); }, let(&Gaugelet::Value));
    // Any dispid other than the three properties raises kNotSupported.
    default: Raise(kNotSupported);
  }
}

}  // namespace gauge
