/*
 * Looks up settings and constituents by exact name in a linear scan; the first match wins, null
 * when none matches.
 */
#include "host/design.h"

namespace host {

const platform::Variant* ConstituentDesign::Find(std::string_view setting) const {
  for (const auto& s : settings)
    if (s.name == setting) return &s.value;
  return nullptr;
}

const ConstituentDesign* ControlDesign::Find(std::string_view name) const {
  for (const auto& c : constituents)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace host
