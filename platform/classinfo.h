// Class identity and type information of a component, kept as plain data in each component.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct TypeLibInfo {
  std::string_view name;
  std::string_view libid;
  std::uint16_t majorVersion;
  std::uint16_t minorVersion;
  std::uint32_t lcid;
};

enum class MemberKind : std::uint8_t { Property, Method, Event };

struct MemberInfo {
  std::string_view name;
  std::int32_t dispid;
  MemberKind kind;
};

enum InterfaceFlags : std::uint32_t {
  kInterfaceDual = 1u << 0,
  kInterfaceHidden = 1u << 1,
  kInterfaceDispatchOnly = 1u << 2,
  kInterfaceNonExtensible = 1u << 3,
  kInterfaceAutomation = 1u << 4,
};

struct InterfaceInfo {
  std::string_view name;
  std::string_view iid;
  std::uint32_t flags;
  std::span<const MemberInfo> members;  // in interface order
};

// Misc status bits of a control class.
enum MiscStatus : std::uint32_t {
  kMiscRecomposeOnResize = 0x1,
  kMiscCantLinkInside = 0x10,
  kMiscInsideOut = 0x80,
  kMiscActivateWhenVisible = 0x100,
  kMiscSetClientSiteFirst = 0x20000,
};

// What the components' controls register with: recompose on resize, cannot link inside,
// inside-out, activate when visible, set client site first.
inline constexpr std::uint32_t kMiscControl =
    kMiscRecomposeOnResize | kMiscCantLinkInside | kMiscInsideOut | kMiscActivateWhenVisible | kMiscSetClientSiteFirst;
static_assert(kMiscControl == 0x20191);

enum class Threading : std::uint8_t { Apartment };

class Object;

struct ClassInfo {
  const TypeLibInfo& typeLib;
  std::string_view name;
  std::string_view clsid;
  std::string_view progId;
  const InterfaceInfo& defaultInterface;
  const InterfaceInfo* eventInterface;  // null when the class has none
  bool isControl;
  std::uint32_t miscStatus;            // 0 for classes that are not controls
  std::int32_t toolboxBitmapResource;  // 0 when there is none
  Threading threading;
  Object* (*create)();  // a new instance, owned by the caller
};

// Member and class names compare case-insensitively, as late binding does.
bool SameName(std::string_view a, std::string_view b);

// The member of an interface with the given name (case-insensitive, as late binding is), or null.
const MemberInfo* FindMember(const InterfaceInfo& iface, std::string_view name);
const MemberInfo* FindMember(const InterfaceInfo& iface, std::int32_t dispid);

}  // namespace platform
