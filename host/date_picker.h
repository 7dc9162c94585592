// What the date picker MSComCtl2.DTPicker is on every host: a date value within a range of dates,
// a font object, and the wrapper's Visible, Move and SetFocus.
#pragma once

#include <memory>

#include "host/font.h"
#include "host/object_constituent.h"
#include "platform/locale.h"
#include "platform/variant.h"

namespace host {

// The widest range of dates the picker supports, as date serials; a design may narrow it.
double FirstPickerDate();  // 1601-01-01
double LastPickerDate();   // 9999-12-31

// The date a value stands for: a date, or a date text in "yyyy-MM-dd" or the locale's short-date
// pattern; 380 for anything else and for a date whose day is outside [minDate, maxDate] (the first
// and the last day count whole, whatever the time of day).
double AcceptDate(const platform::Variant& v, const platform::Locale& locale, double minDate, double maxDate);

// Value is a date within [MinDate, MaxDate] (AcceptDate), today's date at first; Font is a font
// object whose changes the picker shows. A host shows the date, the range and the font, and tells
// the picker the date its user typed or picked (UserSets). Every change of the date, whatever made
// it, reaches the site's listener.
class DatePickerConstituent : public ObjectConstituent {
 public:
  DatePickerConstituent(SiteBase& site, const ConstituentDesign& design);

  double value;    // date serial
  double minDate;  // the range of dates the picker accepts, inclusive
  double maxDate;
  std::shared_ptr<StdFont> font;

  bool TakesFocus() const override { return true; }

  // The date a value stands for, within [minDate, maxDate].
  double Accept(const platform::Variant& v) const;
  // The date the user typed or picked: Change when it differs.
  void UserSets(double date);

 protected:
  // Own members: Value (get, set), Font (get), MinDate and MaxDate (get).
  platform::Variant GetOwn(std::string_view member) override;
  void LetOwn(std::string_view member, const platform::Variant& value) override;
  // Design-time Value, MinDate, MaxDate and Font.
  bool ApplySetting(const Setting& s) override;

  // What a host that draws shows of the state.
  virtual void ShowDate() {}
  virtual void ShowRange() {}
  virtual void ShowFont() {}

 private:
  void SetDate(double date);
  void TellDateChanged();
  std::shared_ptr<StdFont> MakeFont(FontDesc desc);
};

}  // namespace host
