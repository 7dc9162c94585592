// The base of every component object: class identity plus dispatch by DISPID and by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/classinfo.h"
#include "platform/error.h"
#include "platform/variant.h"

namespace platform {

enum class InvokeKind : std::uint8_t { PropertyGet, PropertyLet, Method };

class Object {
 public:
  virtual ~Object() = default;

  virtual const ClassInfo& Class() const = 0;

  // Dispatch by DISPID. A DISPID the default interface lacks, or a kind the member does not
  // support, is 438; a wrong argument count is 5 (a let takes exactly one argument).
  virtual Variant Invoke(std::int32_t dispid, InvokeKind kind, std::span<const Variant> args) = 0;

  // Dispatch by name through the default interface's type information.
  std::int32_t GetIDOfName(std::string_view name) const;
  Variant Get(std::string_view name);
  void Let(std::string_view name, const Variant& value);
  Variant Call(std::string_view name, std::span<const Variant> args);
};

// Runs one property of an Invoke: a get takes no arguments, a let exactly one.
template <class Get, class Let>
Variant InvokeProperty(InvokeKind kind, std::span<const Variant> args, Get get, Let let) {
  switch (kind) {
    case InvokeKind::PropertyGet:
      if (!args.empty()) Raise(kInvalidCall, "A property get takes no arguments");
      return get();
    case InvokeKind::PropertyLet:
      if (args.size() != 1) Raise(kInvalidCall, "A property let takes one argument");
      let(args[0]);
      return {};
    case InvokeKind::Method: break;
  }
  Raise(kNotSupported);
}

}  // namespace platform
