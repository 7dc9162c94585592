#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/quote.h"
#include "platform/text.h"

namespace platform {

namespace {

// The shortest decimal text that reads back as the same value, split into its significant digits
// and the decimal exponent of the first one.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

template <class T>
Decimal ShortestDecimal(T v) {
  Decimal out;
  if (v == 0) return out;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const auto e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] == '-') out.negative = true;
    if (text[i] >= '0' && text[i] <= '9') out.digits += text[i];
  }
  out.exponent = std::stoi(text.substr(e + 1));
  return out;
}

// "0%" works on the shortest decimal text of the value, not on its binary approximation, so that
// 0.145 (stored as 0.14499999999999999) shows as the 15% a reader of "0.145" expects. Exact
// halves round away from zero: 0.125 gives 13%, -0.125 gives -13%.
std::u16string Percent(const Variant& value, const Locale& locale) {
  Decimal d;
  if (value.type() == VarType::Single) {
    const float number = value.AsSingle();
    if (!std::isfinite(number)) Raise(kOverflow, "Overflow: the number is not finite");
    d = ShortestDecimal(number);
  } else {
    const double number = ToDouble(value, locale);
    if (!std::isfinite(number)) Raise(kOverflow, "Overflow: the number is not finite");
    d = ShortestDecimal(number);
  }

  std::string whole;  // the digits of |value| * 100 before the decimal point
  bool roundUp = false;
  if (!d.digits.empty()) {
    const long wholeCount = d.exponent + 3L;
    if (wholeCount > 0) {
      const auto count = static_cast<std::size_t>(wholeCount);
      whole = d.digits.substr(0, count);
      if (whole.size() < count) whole.append(count - whole.size(), '0');
      roundUp = count < d.digits.size() && d.digits[count] >= '5';
    } else {
      roundUp = wholeCount == 0 && d.digits[0] >= '5';
    }
  }
  if (whole.empty()) whole = "0";
  if (roundUp) {
    std::size_t i = whole.size();
    while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
    if (i == 0) {
      whole.insert(whole.begin(), '1');
    } else {
      ++whole[i - 1];
    }
  }
  std::u16string text;
  if (d.negative && whole != "0") text += u'-';
  for (char c : whole) text += static_cast<char16_t>(c);
  return text + u'%';
}

}  // namespace

std::u16string Format(const Variant& value, std::u16string_view pattern, int /*firstDayOfWeek*/,
                      int /*firstWeekOfYear*/, const Locale& locale) {
  if (pattern == u"0%") return Percent(value, locale);
  if (IsDatePattern(pattern)) return FormatDate(CivilFromSerial(ToDate(value, locale)), pattern);
  Raise(kInvalidCall, "Unsupported format pattern " + Quote(pattern));
}

}  // namespace platform
