// What the date picker MSComCtl2.DTPicker is on every host: a date value within a range of dates.
#pragma once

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

}  // namespace host
