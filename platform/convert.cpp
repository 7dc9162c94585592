/*
 * Converts Variants to Long, Boolean, String, Double and Date, using a locale's decimal separator
 * and short date pattern and raising run-time errors on failure. Numeric text is first scanned
 * into the C locale's spelling and parsed with from_chars; when that fails, the decimal magnitude
 * recorded by the scan tells overflow from underflow. Numbers go back to text through a decimal
 * digit string, laid out plain or in E notation, with 7 significant digits for Single and 15 for
 * Double. Rounding to Long is half to even, and values out of range raise kOverflow.
 */
#include "platform/convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/date.h"
#include "platform/error.h"
#include "platform/quote.h"
#include "platform/text.h"

namespace platform {

namespace {

// Every conversion from a type it has no case for ends here, with kTypeMismatch naming both types.
[[noreturn]] void RaiseCannotConvert(VarType from, const char* to) {
  Raise(kTypeMismatch, std::string("Type mismatch: cannot convert ") + TypeName(from) + " to " + to);
}

[[noreturn]] void RaiseNotANumber(std::u16string_view text) {
  Raise(kTypeMismatch, "Type mismatch: " + Quote(text) + " is not a number");
}

// Only space and tab are trimmed; any other blank left in the text makes it no number.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A numeric text rewritten in the C locale's spelling, ready for from_chars.
struct NumberText {
  std::string ascii;
  // Decimal exponent of the first non-zero digit (1 for "12", -1 for "0.5"); none for zero.
  std::optional<long> magnitude;
};

// Accepts an optional sign, digits, the locale's separator with more digits and an optional
// exponent, with at least one mantissa digit and nothing after; anything else gives none. A "+" is
// dropped and the separator becomes '.', so "-12,5" with ',' becomes "-12.5".
std::optional<NumberText> ScanNumber(std::u16string_view text, char16_t decimalSeparator) {
  text = Trim(text);
  NumberText out;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
    if (text[pos] == u'-') out.ascii += '-';
    ++pos;
  }
  const auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
  long digitsBeforePoint = 0;
  long firstNonZero = -1;  // index among all mantissa digits
  long digitCount = 0;
  while (isDigit(pos)) {
    // firstNonZero counts across both loops, so zeros after the point count toward the magnitude.
    if (firstNonZero < 0 && text[pos] != u'0') firstNonZero = digitCount;
    out.ascii += static_cast<char>(text[pos++]);
    ++digitCount;
  }
  digitsBeforePoint = digitCount;
  if (pos < text.size() && text[pos] == decimalSeparator) {
    out.ascii += '.';
    ++pos;
    while (isDigit(pos)) {
      if (firstNonZero < 0 && text[pos] != u'0') firstNonZero = digitCount;
      out.ascii += static_cast<char>(text[pos++]);
      ++digitCount;
    }
  }
  // A sign or separator alone, such as "-" or ",", has no digits and is no number.
  if (digitCount == 0) return std::nullopt;
  long exponent = 0;
  if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
      negative = text[pos] == u'-';
      ++pos;
    }
    // An exponent mark without digits, as in "1e" or "1e+", is no number.
    if (!isDigit(pos)) return std::nullopt;
    while (isDigit(pos)) {
      // Beyond this any exponent over- or underflows every floating-point type anyway.
      if (exponent < 100000) exponent = exponent * 10 + (text[pos] - u'0');
      ++pos;
    }
    if (negative) exponent = -exponent;
    // The exponent is rewritten from its value, so "1E+007" goes on as "e7".
    out.ascii += 'e' + std::to_string(exponent);
  }
  // Trailing text, such as "12abc" or a second separator, makes the whole text no number.
  if (pos != text.size()) return std::nullopt;
  // "12" gives 2-0-1 = 1, "0.05" gives 1-2-1 = -2 and "1e400" gives 1-0-1+400 = 400; an all-zero
  // mantissa leaves magnitude empty.
  if (firstNonZero >= 0) out.magnitude = digitsBeforePoint - firstNonZero - 1 + exponent;
  return out;
}

// When from_chars fails or gives no finite value, a positive magnitude means the text is too large
// and raises kOverflow; otherwise it is too small and gives zero. So "1e400" overflows and
// "1e-400" is 0.
template <class T>
T ParseNumber(std::u16string_view text, char16_t decimalSeparator) {
  const auto scanned = ScanNumber(text, decimalSeparator);
  if (!scanned) RaiseNotANumber(text);
  const char* first = scanned->ascii.data();
  const char* last = first + scanned->ascii.size();
  T value{};
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc() && end == last && std::isfinite(value)) return value;
  if (scanned->magnitude && *scanned->magnitude > 0) {
    Raise(kOverflow, "Overflow: " + Quote(text) + " is too large");
  }
  const bool negative = scanned->ascii.front() == '-';
  // Keeps the sign: "-1e-400" gives negative zero.
  return negative ? -T(0) : T(0);  // too small to hold: it underflows to zero
}

// Rounds half to even: std::round takes 2.5 to 3, which is odd, so one step toward zero gives 2;
// -2.5 gives -2, and 3.5 stays 4.
std::int32_t RoundToLong(double v) {
  if (std::isnan(v)) Raise(kOverflow, "Overflow: NaN does not fit in a Long");
  double rounded = std::round(v);  // halves away from zero, corrected to even below
  if (std::fabs(v - std::trunc(v)) == 0.5 && std::fmod(rounded, 2.0) != 0) {
    rounded -= std::copysign(1.0, v);
  }
  // Written so that infinities fail too; 2147483647.5 rounds to 2147483648, which is even, and
  // overflows.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
    Raise(kOverflow, "Overflow: the number does not fit in a Long");
  }
  return static_cast<std::int32_t>(rounded);
}

// Decimal digits and exponent of a number: value = 0.d1d2d3... * 10^(exponent + 1).
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int exponent = 0;    // of the first digit
};

// to_chars in scientific form gives the shortest text that reads back as v; only when that has
// more than maxDigits significant digits is it rendered again with maxDigits - 1 digits after the
// point. For 0.1 + 0.2 as a Double, 3.0000000000000004e-01 has 17 digits and becomes
// 3.00000000000000e-01, which gives digits "3".
template <class T>
Decimal ToDecimal(T v, int maxDigits) {
  Decimal out;
  // Zero of either sign gives empty digits, which LayOut writes as "0".
  if (v == 0) return out;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  const auto mantissaDigits = [&text] {
    const auto e = text.find('e');
    int count = 0;
    for (std::size_t i = 0; i < e; ++i) count += text[i] >= '0' && text[i] <= '9';
    return count;
  };
  if (mantissaDigits() > maxDigits) {
    result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, maxDigits - 1);
    text.assign(buffer, result.ptr);
  }
  const auto e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] == '-') out.negative = true;
    if (text[i] >= '0' && text[i] <= '9') out.digits += text[i];
  }
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  // The exponent text after 'e', such as "-01", gives -1.
  out.exponent = std::stoi(text.substr(e + 1));
  return out;
}

// Plain notation for exponents from -5 up to below maxDigits, "1.5E-07" / "1E+20" beyond.
std::u16string LayOut(const Decimal& d, int maxDigits, char16_t decimalSeparator) {
  if (d.digits.empty()) return u"0";
  std::string out = d.negative ? "-" : "";
  std::string fraction;
  if (d.exponent >= -5 && d.exponent < maxDigits) {
    if (d.exponent >= 0) {
      const auto whole = static_cast<std::size_t>(d.exponent) + 1;
      std::string digits = d.digits;
      // Pads the whole part with zeros: digits "12" with exponent 3 give "1200".
      if (digits.size() < whole) digits.append(whole - digits.size(), '0');
      out += digits.substr(0, whole);
      fraction = digits.substr(whole);
    } else {
      out += '0';
      // -exponent - 1 zeros come between the point and the digits: exponent -2 gives "0.0" and
      // then "5".
      fraction = std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    if (!fraction.empty()) out += '.' + fraction;
  } else {
    out += d.digits[0];
    if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
    const int magnitude = std::abs(d.exponent);
    out += d.exponent < 0 ? "E-" : "E+";
    // The exponent has at least two digits: E+05, while E+123 stays as it is.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
  std::u16string text;
  // Only the point takes the locale's separator; the sign, digits and E stay ASCII.
  for (char c : out) text += c == '.' ? decimalSeparator : static_cast<char16_t>(c);
  return text;
}

template <class T>
std::u16string NumberToString(T v, int maxDigits, char16_t decimalSeparator) {
  // NaN and infinities have no text and raise kOverflow.
  if (!std::isfinite(v)) Raise(kOverflow, "Overflow: the number is not finite");
  return LayOut(ToDecimal(v, maxDigits), maxDigits, decimalSeparator);
}

// Meant for 0 to 99; the clock parts passed here stay below 60 and 24.
std::u16string TwoDigits(long long v) {
  return {static_cast<char16_t>(u'0' + v / 10), static_cast<char16_t>(u'0' + v % 10)};
}

// The day comes from CivilFromSerial and the time from the fraction's absolute value, rounded to
// whole seconds.
std::u16string DateToString(double serial, const Locale& locale) {
  CivilDate day = CivilFromSerial(serial);
  const double whole = std::trunc(serial);
  long long seconds = std::llround(std::fabs(serial - whole) * 86400.0);
  // A fraction within half a second of a whole day rounds to 86400; the text then shows the next
  // day at midnight. For example, 0.999999 gives 86399.91 seconds, which rounds to 86400.
  if (seconds == 86400) {
    day = CivilFromSerial(whole + 1);
    seconds = 0;
  }
  std::u16string text = FormatDate(day, locale.shortDatePattern);
  // Midnight prints the date alone; any other time adds hh:mm:ss, so a fraction of 0.75 gives
  // 18:00:00.
  if (seconds != 0) {
    text += u' ' + TwoDigits(seconds / 3600) + u':' + TwoDigits(seconds / 60 % 60) + u':' + TwoDigits(seconds % 60);
  }
  return text;
}

// lowerWord must be lower case; only ASCII A to Z are folded, so other letters compare exactly.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

// The day CivilFromSerial gives is discarded; the serial comes back unchanged once that call has
// returned.
double CheckedSerial(double serial) {
  CivilFromSerial(serial);
  return serial;
}

}  // namespace

// Numbers round half to even through RoundToLong, so a Date serial of 2.5 gives 2; text is read as
// a Double first, so "2,5" in a ',' locale also gives 2.
std::int32_t ToLong(const Variant& v, const Locale& locale) {
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Integer: return v.AsInteger();
    case VarType::Long: return v.AsLong();
    case VarType::Boolean: return v.AsBoolean();
    case VarType::Single: return SingleToLong(v.AsSingle());
    case VarType::Double: return DoubleToLong(v.AsDouble());
    case VarType::Date: return DoubleToLong(v.AsDate());
    case VarType::String: return DoubleToLong(ParseNumber<double>(v.AsString(), locale.decimalSeparator));
    default: RaiseCannotConvert(v.type(), "Long");
  }
}

// Any non-zero number is kTrue. Text is "true" or "false" in any ASCII case, trimmed of spaces and
// tabs, or else a number: " TRUE " gives kTrue, "0.0" gives kFalse and "yes" raises kTypeMismatch.
std::int16_t ToBoolean(const Variant& v, const Locale& locale) {
  switch (v.type()) {
    case VarType::Empty: return kFalse;
    case VarType::Boolean: return v.AsBoolean();
    case VarType::Integer: return Bool16(v.AsInteger() != 0);
    case VarType::Long: return Bool16(v.AsLong() != 0);
    case VarType::Single: return Bool16(v.AsSingle() != 0);
    case VarType::Double: return Bool16(v.AsDouble() != 0);
    case VarType::Date: return Bool16(v.AsDate() != 0);
    case VarType::String: {
      const std::u16string_view text = Trim(v.AsString());
      if (EqualsIgnoringCase(text, u"true")) return kTrue;
      if (EqualsIgnoringCase(text, u"false")) return kFalse;
      // The untrimmed text is passed on, since ScanNumber trims it itself.
      return Bool16(ParseNumber<double>(v.AsString(), locale.decimalSeparator) != 0);
    }
    default: RaiseCannotConvert(v.type(), "Boolean");
  }
}

// Single keeps 7 significant digits and Double 15, so 1/3 as a Double reads "0.333333333333333";
// True and False are the same words in every locale.
std::u16string ToString(const Variant& v, const Locale& locale) {
  switch (v.type()) {
    case VarType::Empty: return u"";
    case VarType::String: return v.AsString();
    case VarType::Integer: return LongToString(v.AsInteger());
    case VarType::Long: return LongToString(v.AsLong());
    case VarType::Boolean: return v.AsBoolean() != 0 ? u"True" : u"False";
    case VarType::Single: return NumberToString(v.AsSingle(), 7, locale.decimalSeparator);
    case VarType::Double: return NumberToString(v.AsDouble(), 15, locale.decimalSeparator);
    case VarType::Date: return DateToString(v.AsDate(), locale);
    default: RaiseCannotConvert(v.type(), "String");
  }
}

double ToDouble(const Variant& v, const Locale& locale) {
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Integer: return v.AsInteger();
    case VarType::Long: return v.AsLong();
    case VarType::Boolean: return v.AsBoolean();
    case VarType::Single: return v.AsSingle();
    case VarType::Double: return v.AsDouble();
    case VarType::Date: return v.AsDate();
    case VarType::String: return ParseNumber<double>(v.AsString(), locale.decimalSeparator);
    default: RaiseCannotConvert(v.type(), "Double");
  }
}

// Integer is returned as is; Long, Single and Double go through CheckedSerial. Text is read with
// the locale's short date pattern first, and only a kTypeMismatch from that falls back to
// yyyy-MM-dd; any other error is rethrown.
double ToDate(const Variant& v, const Locale& locale) {
  switch (v.type()) {
    case VarType::Date: return v.AsDate();
    case VarType::Integer: return v.AsInteger();
    case VarType::Long: return CheckedSerial(v.AsLong());
    case VarType::Single: return CheckedSerial(v.AsSingle());
    case VarType::Double: return CheckedSerial(v.AsDouble());
    case VarType::String: {
      const BStr& text = v.AsString();
      constexpr std::u16string_view kIso = u"yyyy-MM-dd";
      // When the locale's pattern is already ISO, the text is parsed only once.
      if (locale.shortDatePattern != kIso) {
        try {
          return ParseDate(text, locale.shortDatePattern);
        } catch (const RuntimeError& e) {
          if (e.number() != kTypeMismatch) throw;
        }
      }
      return ParseDate(text, kIso);
    }
    default: RaiseCannotConvert(v.type(), "Date");
  }
}

// Parsed as a float from the start, so the single range decides overflow: "1e39" raises kOverflow.
float StringToSingle(std::u16string_view text, const Locale& locale) {
  return ParseNumber<float>(text, locale.decimalSeparator);
}

// The float widens to double exactly, so rounding sees its true value.
std::int32_t SingleToLong(float v) { return RoundToLong(v); }

std::int32_t DoubleToLong(double v) { return RoundToLong(v); }

// Plain ASCII digits and a minus sign, with no grouping or locale.
std::u16string LongToString(std::int32_t v) {
  std::u16string text;
  for (char c : std::to_string(v)) text += static_cast<char16_t>(c);
  return text;
}

}  // namespace platform
