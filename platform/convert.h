// Conversions between tagged values. Errors: 6 when the result is out of range, 13 when the value
// (or text) does not convert. Rounding of fractions to whole numbers is to the nearest, halves to even.
#pragma once

#include <cstdint>

#include "platform/locale.h"
#include "platform/variant.h"

namespace platform {

// Integer, Long, Boolean (-1/0), Single, Double, Date (its serial) and numeric text; Empty is 0.
// "True"/"False" text, Missing, Object and Bytes are 13: only ToBoolean reads boolean text.
std::int32_t ToLong(const Variant& v, const Locale& locale = Locale::Default());

// Numbers: non-zero is true. Text: "True"/"False" (any case) or a number. Empty is false.
// Returns -1 or 0.
std::int16_t ToBoolean(const Variant& v, const Locale& locale = Locale::Default());

// Numbers in their shortest round-trip form with the locale's decimal separator (Single: at
// most 7 significant digits, Double: 15), booleans "True"/"False", dates in the locale's
// short-date pattern (followed by the time of day when it is not midnight), Empty "".
std::u16string ToString(const Variant& v, const Locale& locale = Locale::Default());

// Any number, a Date's serial, Empty (0), a boolean (-1/0) or numeric text, as a double.
double ToDouble(const Variant& v, const Locale& locale = Locale::Default());

// A date serial from a Date, a number, or a date text in the locale's short-date pattern or
// "yyyy-MM-dd". Error 13 for anything else.
double ToDate(const Variant& v, const Locale& locale = Locale::Default());

// Text to single: leading/trailing blanks allowed, the locale's decimal separator, an optional
// sign and exponent. 13 when it is not a number, 6 when it is beyond the range of a single.
float StringToSingle(std::u16string_view text, const Locale& locale = Locale::Default());

// Halves to even; 6 outside the 32-bit range (NaN included).
std::int32_t SingleToLong(float v);
std::int32_t DoubleToLong(double v);

std::u16string LongToString(std::int32_t v);

}  // namespace platform
