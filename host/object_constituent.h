// A constituent reached by member name, through the host's wrapper: the wrapper's members
// (Left, Top, Width, Height, Visible, Move, SetFocus) first, then the object's own, which the
// class of the object (its ProgID) adds.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/constituent.h"
#include "platform/dispatch.h"

namespace host {

class ObjectConstituent : public Constituent, public platform::Dispatch {
 public:
  ObjectConstituent(SiteBase& site, const ConstituentDesign& design);

  std::string progId;
  // The object's own saved state, as the designer left it: the design's own, which the control
  // holds for as long as its site has constituents (a copy would cost each bar its pictures again).
  const std::vector<Setting>& propertyBag;
  const platform::Variant* BagEntry(std::string_view key) const;
  // The arguments of the last Move, as passed (their types included).
  std::vector<platform::Variant> lastMoveArgs;

  platform::Variant Get(std::string_view member) override;
  void Let(std::string_view member, const platform::Variant& value) override;
  platform::Variant Call(std::string_view member, std::span<const platform::Variant> args) override;

 protected:
  // The object's own members; the defaults know none (438).
  virtual platform::Variant GetOwn(std::string_view member);
  virtual void LetOwn(std::string_view member, const platform::Variant& value);
  virtual platform::Variant CallOwn(std::string_view member, std::span<const platform::Variant> args);
};

}  // namespace host
