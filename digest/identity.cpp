// Class identity of Sealtext.MD5.
#include "digest/md5.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace digest {

namespace {
using namespace platform;

// The single dispatch id this class answers; kMembers publishes it, and Invoke accepts no other.
constexpr std::int32_t kDispidGetSealtext = 0x60030000;

const TypeLibInfo kTypeLib = {"Sealtext", "{B9881122-E59E-4BD3-BF27-5B6E15799036}", 6, 0, 0x409};

const MemberInfo kMembers[] = {
    {"GetSealtext", kDispidGetSealtext, MemberKind::Method},
};

const InterfaceInfo kDefaultInterface = {
    "_MD5", "{43F29472-4AF8-4193-A04E-D5C5D2E2524F}",
    kInterfaceDual | kInterfaceHidden | kInterfaceNonExtensible | kInterfaceAutomation, kMembers};

// The last entry is the factory: each call allocates a new MD5.
const ClassInfo kClass = {
    kTypeLib,
    "MD5",
    "{BE82C333-845D-4145-8BE0-46E5419BEDAC}",
    "Sealtext.MD5",
    kDefaultInterface,
    nullptr,
    false,
    0,
    0,
    Threading::Apartment,
    []() -> Object* { return new MD5; },
};
}  // namespace

const ClassInfo& MD5Class() { return kClass; }
const ClassInfo& MD5::Class() const { return kClass; }

Variant MD5::Invoke(std::int32_t dispid, InvokeKind kind, std::span<const Variant> args) {
  // Any other member, or a property get or put on this one, raises kNotSupported before the
  // arguments are looked at.
  if (dispid != kDispidGetSealtext || kind != InvokeKind::Method) Raise(kNotSupported);
  if (args.size() != 1) Raise(kInvalidCall, "GetSealtext takes one argument, the password");
  const Variant& password = args[0];
  // A missing or empty argument is digested as the empty password rather than refused.
  if (password.IsMissing() || password.IsEmpty()) return Variant::String(GetSealtext(u""));
  if (password.type() == VarType::String) return Variant::String(GetSealtext(password.AsString()));
  // Any other type, such as a number, is turned into text by ToString, and that text is digested.
  return Variant::String(GetSealtext(ToString(password)));
}

}  // namespace digest
