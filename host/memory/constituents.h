// The reference host's constituents: the shared kinds, whose state is public so that tests can
// look at what a control set. Every member the control uses goes through the site's Using, which
// checks injected failures and logs (ControlInstance::Using).
#pragma once

#include <string>
#include <vector>

#include "host/object_constituent.h"
#include "host/site.h"
#include "host/stock_constituents.h"

namespace host::memory {

class ControlInstance;

using MemoryConstituent = host::Constituent;
using MemoryLabel = host::LabelConstituent;
using MemoryLine = host::LineConstituent;

class MemoryTextBox : public TextBoxConstituent {
 public:
  MemoryTextBox(ControlInstance& owner, const ConstituentDesign& design);

  BStr text;

  BStr Text() override;
  void Text(const BStr& value) override;  // raises Change when the text really changes

 protected:
  bool ApplySetting(const Setting& s) override;  // Text
  void Focus() override;

 private:
  ControlInstance& owner_;
};

// An object constituent; the image control keeps the bytes of its saved state and leaves decoding
// to hosts that draw.
class MemoryObject : public ObjectConstituent {
 public:
  MemoryObject(ControlInstance& owner, const ConstituentDesign& design);

  // The object's own saved state, as the designer left it.
  std::vector<Setting> propertyBag;
  const platform::Variant* BagEntry(std::string_view key) const;

  // The arguments of the last Move, as passed (their types included).
  std::vector<platform::Variant> lastMoveArgs;

  platform::Variant Call(std::string_view member, std::span<const platform::Variant> args) override;

 protected:
  void Focus() override;

  ControlInstance& owner_;
};

// The constituent classes the reference host makes, and the object classes it knows by ProgID.
const ConstituentClasses& MemoryClasses();

}  // namespace host::memory
