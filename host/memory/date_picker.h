// The date picker MSComCtl2.DTPicker on the reference host: a date value within a range of dates,
// a font object, and the wrapper's Visible, Move and SetFocus.
#pragma once

#include <memory>

#include "host/font.h"
#include "host/memory/constituents.h"

namespace host::memory {

class MemoryDatePicker : public MemoryObject {
 public:
  MemoryDatePicker(ControlInstance& owner, const ConstituentDesign& design);

  double value;    // date serial
  double minDate;  // the range of dates the picker accepts, inclusive
  double maxDate;
  std::shared_ptr<StdFont> font;

  bool TakesFocus() const override { return true; }

  // The date a value stands for (host::AcceptDate within [minDate, maxDate]).
  double Accept(const platform::Variant& v) const;

 protected:
  // Own members: Value (get, set), Font (get), MinDate and MaxDate (get).
  platform::Variant GetOwn(std::string_view member) override;
  void LetOwn(std::string_view member, const platform::Variant& v) override;
  // Design-time Value, MinDate, MaxDate and Font.
  bool ApplySetting(const Setting& s) override;
};

}  // namespace host::memory
