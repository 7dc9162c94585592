// Late-bound objects: members reached by name with tagged values, as through a dispatch wrapper.
#pragma once

#include <span>
#include <string_view>

#include "platform/variant.h"

namespace platform {

class Dispatch {
 public:
  virtual ~Dispatch() = default;

  // Each raises 438 for a member the object does not have.
  virtual Variant Get(std::string_view member) = 0;
  virtual void Let(std::string_view member, const Variant& value) = 0;
  virtual Variant Call(std::string_view member, std::span<const Variant> args) = 0;
};

[[noreturn]] void RaiseNoSuchMember(std::string_view object, std::string_view member);

}  // namespace platform
