// Class identity of Fieldkit.Fieldlet.
#include "field/identity.h"

#include "field/fieldlet.h"
#include "platform/classinfo.h"
#include "platform/convert.h"

namespace field {

namespace {
using namespace platform;

// Each property's get and let share one of these DISPIDs, and Invoke switches on these same
// constants, so a value changed here moves the member in the interface table and in the dispatch
// together.
constexpr std::int32_t kDispidSetDate = 0x68030000;
constexpr std::int32_t kDispidDataType = 0x68030001;
constexpr std::int32_t kDispidBackColor = 0x68030002;
constexpr std::int32_t kDispidLocked = 0x68030003;
constexpr std::int32_t kDispidFontSize = 0x68030004;
constexpr std::int32_t kDispidText = 0x68030005;
constexpr std::int32_t kDispidCaption = 0x68030006;
// Toolbox bitmap resource id carried in kClass; library.cpp's Resource compares a requested id
// against this value to hand back the art.
constexpr std::int32_t kToolboxBitmap = 30000;

const TypeLibInfo kTypeLib = {"Fieldkit", "{8F0B33BC-CA59-4065-A2B8-F8D31BDBD188}", 39, 0, 0};

// Interface order; each property's get and let share its DISPID.
const MemberInfo kMembers[] = {
    {"Caption", kDispidCaption, MemberKind::Property},     {"Text", kDispidText, MemberKind::Property},
    {"FontSize", kDispidFontSize, MemberKind::Property},   {"Locked", kDispidLocked, MemberKind::Property},
    {"BackColor", kDispidBackColor, MemberKind::Property}, {"DataType", kDispidDataType, MemberKind::Property},
    {"setDate", kDispidSetDate, MemberKind::Property},
};

// Event entries pair the names from identity.h with their DISPIDs; a host finds a raised event's
// name by looking its DISPID up in this table through the event interface.
const MemberInfo kEvents[] = {
    {kEventNameDoubleClick, kEventDoubleClick, MemberKind::Event},
    {kEventNameKeyPress, kEventKeyPress, MemberKind::Event},
    {kEventNameKeyUp, kEventKeyUp, MemberKind::Event},
    {kEventNameTextChange, kEventTextChange, MemberKind::Event},
};

// The events' parameters, named as the text box's events name theirs.
constexpr std::string_view kKeyPressParameters[] = {kParameterKeyAscii};
// KeyUp's parameters in the order its arguments arrive: the key code first, the shift state
// second.
constexpr std::string_view kKeyUpParameters[] = {kParameterKeyCode, kParameterShift};

// Default interface: dual and hidden, listing kMembers in interface order.
const InterfaceInfo kDefaultInterface = {"_Fieldlet", "{E4CE3E1E-8B71-4376-AD7E-6371D355D791}",
                                         kInterfaceDual | kInterfaceHidden, kMembers};
// Event interface: dispatch-only and hidden, listing kEvents.
const InterfaceInfo kEventInterface = {"__Fieldlet", "{0584D80C-3888-4A45-985F-5492483D2558}",
                                       kInterfaceDispatchOnly | kInterfaceHidden, kEvents};

// The class description; its last entry is the factory, and each call to it allocates a new
// Fieldlet with new.
const ClassInfo kClass = {
    kTypeLib,
    "Fieldlet",
    "{E44856A9-F3F0-45A4-ADB3-FF36A88DBDC6}",
    "Fieldkit.Fieldlet",
    kDefaultInterface,
    &kEventInterface,
    true,
    kMiscControl,
    kToolboxBitmap,
    Threading::Apartment,
    []() -> Object* { return new Fieldlet; },
};
}  // namespace

// FieldletClass and Fieldlet::Class both return this same namespace-scope object, so a pointer
// taken to it, as library.cpp's kClasses does, refers to one instance for the life of the program.
const ClassInfo& FieldletClass() { return kClass; }

// Only KeyPress and KeyUp have parameters; DoubleClick, TextChange and any DISPID that is no event
// all get an empty span, so EventParameters(0) is empty.
std::span<const std::string_view> EventParameters(std::int32_t dispid) {
  switch (dispid) {
    case kEventKeyPress: return kKeyPressParameters;
    case kEventKeyUp: return kKeyUpParameters;
    default: return {};
  }
}
const ClassInfo& Fieldlet::Class() const { return kClass; }

// Each case hands InvokeProperty the call's kind and arguments with two lambdas: a getter that
// wraps the property's value in a Variant, and a setter that converts the incoming Variant with
// CStr, CLng or CBool before calling the property's let.
Variant Fieldlet::Invoke(std::int32_t dispid, InvokeKind kind, std::span<const Variant> args) {
  switch (dispid) {
    case kDispidCaption:
      return InvokeProperty(
          kind, args, [&] { return Variant::String(Caption()); }, [&](const Variant& v) { Caption(CStr(v)); });
    case kDispidText:
      return InvokeProperty(
          kind, args, [&] { return Variant::String(Text()); }, [&](const Variant& v) { Text(CStr(v)); });
    case kDispidFontSize:
      return InvokeProperty(
          kind, args, [&] { return Variant::Long(FontSize()); }, [&](const Variant& v) { FontSize(CLng(v)); });
    case kDispidLocked:
      // The getter compares the stored value with 0, so any nonzero value reads back as Boolean
      // true.
      return InvokeProperty(
          kind, args, [&] { return Variant::Boolean(Locked() != 0); }, [&](const Variant& v) { Locked(CBool(v)); });
    case kDispidBackColor:
      return InvokeProperty(
          kind, args, [&] { return Variant::Long(BackColor()); }, [&](const Variant& v) { BackColor(CLng(v)); });
    case kDispidDataType:
      return InvokeProperty(
          kind, args, [&] { return Variant::Long(DataType()); }, [&](const Variant& v) { DataType(CLng(v)); });
    case kDispidSetDate:
      return InvokeProperty(
          kind, args, [&] { return Variant::String(setDate()); }, [&](const Variant& v) { setDate(CStr(v)); });
    // Any DISPID other than the seven above raises kNotSupported.
    default: Raise(kNotSupported);
  }
}

}  // namespace field
