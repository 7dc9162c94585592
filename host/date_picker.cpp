/*
 * Holds the date picker's date, range and font, and decides which dates it accepts. A set of
 * Value, a design-time Value and UserSets all skip an unchanged date and otherwise store it, call
 * ShowDate, then tell the listener; only UserSets fires Change, between the two. Each font is made
 * with a callback to ShowFont, so a change made through the font object reaches a drawing host.
 */
#include "host/date_picker.h"

#include <cmath>
#include <functional>
#include <utility>

#include "host/site.h"
#include "host/stock_constituents.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"

namespace host {

using platform::Variant;

namespace {
// A font object that tells its picker when it changes.
class PickerFont : public StdFont {
 public:
  PickerFont(FontDesc desc, platform::Locale locale, std::function<void()> changed)
      : StdFont(std::move(desc), std::move(locale)), changed_(std::move(changed)) {}
  void Let(std::string_view member, const Variant& value) override {
    // The callback runs only after the base's Let returns, so a refused size raises without a
    // ShowFont.
    StdFont::Let(member, value);
    changed_();
  }

 private:
  std::function<void()> changed_;
};
}  // namespace

double FirstPickerDate() { return platform::DateSerial(1601, 1, 1); }
double LastPickerDate() { return platform::DateSerial(9999, 12, 31); }

double AcceptDate(const platform::Variant& v, const platform::Locale& locale, double minDate, double maxDate) {
  double serial = 0;
  try {
    serial = platform::ToDate(v, locale);
  } catch (const platform::RuntimeError&) {
    // Any failure to convert becomes 380, so the caller sees one error for anything that is not a
    // date.
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: not a date");
  }
  // A serial's day is its whole part; the fraction is the time of that day.
  const double day = std::trunc(serial);
  // Days compare whole: with maxDate at noon, 18:00 on that day still passes. The negated test
  // also refuses a NaN serial.
  if (!(day >= std::trunc(minDate) && day <= std::trunc(maxDate)))
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: date out of range");
  return serial;
}

// The fields are set in declaration order; MakeFont uses site_, which the base has already set.
DatePickerConstituent::DatePickerConstituent(SiteBase& site, const ConstituentDesign& design)
    : ObjectConstituent(site, design),
      value(site.Date()),
      minDate(FirstPickerDate()),
      maxDate(LastPickerDate()),
      font(MakeFont(FontDesc{})) {}

std::shared_ptr<StdFont> DatePickerConstituent::MakeFont(FontDesc desc) {
  return std::make_shared<PickerFont>(std::move(desc), site_.Locale(), [this] { ShowFont(); });
}

double DatePickerConstituent::Accept(const Variant& v) const { return AcceptDate(v, site_.Locale(), minDate, maxDate); }

void DatePickerConstituent::SetDate(double date) {
  // An equal serial changes nothing: no ShowDate and no notice to the listener.
  if (date == value) return;
  value = date;
  ShowDate();
  TellDateChanged();
}

void DatePickerConstituent::UserSets(double date) {
  if (date == value) return;
  value = date;
  ShowDate();
  site_.Fire(name(), event::kChange);
  TellDateChanged();
}

void DatePickerConstituent::TellDateChanged() {
  if (site_.listener() != nullptr) site_.listener()->DateChanged(name());
}

Variant DatePickerConstituent::GetOwn(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Value")) return Read(member, Variant::Date(value));
  if (SameName(member, "Font")) return Read(member, Variant::Object(font));
  if (SameName(member, "MinDate")) return Read(member, Variant::Date(minDate));
  if (SameName(member, "MaxDate")) return Read(member, Variant::Date(maxDate));
  return ObjectConstituent::GetOwn(member);
}

void DatePickerConstituent::LetOwn(std::string_view member, const Variant& v) {
  if (platform::SameName(member, "Value")) {
    // Use comes before Accept, so the site sees the attempt even when the value is then refused
    // with 380.
    Use(Access::Set, member, v);
    SetDate(Accept(v));
    return;
  }
  ObjectConstituent::LetOwn(member, v);
}

bool DatePickerConstituent::ApplySetting(const Setting& s) {
  if (s.name == "MinDate") {
    minDate = platform::ToDate(s.value);
    ShowRange();
  } else if (s.name == "MaxDate") {
    maxDate = platform::ToDate(s.value);
    ShowRange();
  } else if (s.name == "Value") {
    // Checked against the range as set so far: settings apply in order, so a MinDate or MaxDate
    // listed after Value has not yet narrowed it.
    SetDate(Accept(s.value));
  } else if (s.name == "Font") {
    // A new font object replaces the old one; its callback fires only on a Let, so ShowFont is
    // called here directly.
    font = MakeFont(FontOf(s.value));
    ShowFont();
  } else {
    return ObjectConstituent::ApplySetting(s);
  }
  return true;
}

}  // namespace host
