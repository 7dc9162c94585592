// The container's store of a control's saved properties.
#pragma once

#include <string_view>

#include "platform/variant.h"

namespace host {

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  // The saved value, or `defaultValue` with the type it was given in when the name is absent.
  virtual platform::Variant ReadProperty(std::string_view name, const platform::Variant& defaultValue) = 0;
  // A value equal to its default may be stored as nothing: only a later ReadProperty with the same
  // default must give the value back.
  virtual void WriteProperty(std::string_view name, const platform::Variant& value,
                             const platform::Variant& defaultValue) = 0;
};

}  // namespace host
