/*
 * Implements lookup by name for Object: a name resolves to a DISPID through the class's default
 * interface, then Get, Let and Call forward to the object's Invoke.
 */
#include "platform/object.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/dispatch.h"
#include "platform/error.h"

namespace platform {

bool SameName(std::string_view a, std::string_view b) {
  // The four-iterator std::equal fails on different lengths; characters compare
  // case-insensitively, so "Caption" matches "caption".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

void RaiseNoSuchMember(std::string_view object, std::string_view member) {
  Raise(kNotSupported,
        StandardDescription(kNotSupported) + " (" + std::string(object) + "." + std::string(member) + ")");
}

const MemberInfo* FindMember(const InterfaceInfo& iface, std::string_view name) {
  // The first member with a matching name wins.
  for (const auto& m : iface.members)
    if (SameName(m.name, name)) return &m;
  return nullptr;
}

const MemberInfo* FindMember(const InterfaceInfo& iface, std::int32_t dispid) {
  for (const auto& m : iface.members)
    if (m.dispid == dispid) return &m;
  return nullptr;
}

std::int32_t Object::GetIDOfName(std::string_view name) const {
  const MemberInfo* m = FindMember(Class().defaultInterface, name);
  // An unknown name is 438, naming class and member.
  if (m == nullptr) RaiseNoSuchMember(Class().name, name);
  return m->dispid;
}

Variant Object::Get(std::string_view name) { return Invoke(GetIDOfName(name), InvokeKind::PropertyGet, {}); }

void Object::Let(std::string_view name, const Variant& value) {
  // The value goes as a one-element span, the exact count InvokeProperty requires for a let.
  Invoke(GetIDOfName(name), InvokeKind::PropertyLet, std::span<const Variant>(&value, 1));
}

Variant Object::Call(std::string_view name, std::span<const Variant> args) {
  return Invoke(GetIDOfName(name), InvokeKind::Method, args);
}

}  // namespace platform
