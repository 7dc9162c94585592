// Pattern formatting, as hosts offer it to controls.
#pragma once

#include <string>
#include <string_view>

#include "platform/locale.h"
#include "platform/variant.h"

namespace platform {

// Supported patterns:
//  - "0%": the number (any numeric value) times 100, rounded to a whole number, then "%".
//    Halves round away from zero (0.125 gives "13%").
//  - date patterns built from yyyy, MM, M, dd, d and literal separators ("yyyy-MM-dd") on a date,
//    or on anything ToDate accepts.
// Any other pattern is error 5 naming the pattern; a value that does not fit the pattern is 13.
// firstDayOfWeek and firstWeekOfYear are accepted for the signature's sake (1 and 1 are what the
// controls pass); no supported pattern depends on them.
std::u16string Format(const Variant& value, std::u16string_view pattern, int firstDayOfWeek = 1,
                      int firstWeekOfYear = 1, const Locale& locale = Locale::Default());

}  // namespace platform
