#include "host/date_picker.h"

#include <cmath>

#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"

namespace host {

double FirstPickerDate() { return platform::DateSerial(1601, 1, 1); }
double LastPickerDate() { return platform::DateSerial(9999, 12, 31); }

double AcceptDate(const platform::Variant& v, const platform::Locale& locale, double minDate, double maxDate) {
  double serial = 0;
  try {
    serial = platform::ToDate(v, locale);
  } catch (const platform::RuntimeError&) {
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: not a date");
  }
  // A serial's day is its whole part; the fraction is the time of that day.
  const double day = std::trunc(serial);
  if (!(day >= std::trunc(minDate) && day <= std::trunc(maxDate)))
    platform::Raise(platform::kInvalidPropertyValue, "Invalid property value: date out of range");
  return serial;
}

}  // namespace host
