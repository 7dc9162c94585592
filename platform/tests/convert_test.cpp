#include "platform/convert.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/date.h"
#include "platform/dispatch.h"
#include "platform/error.h"
#include "platform/tests/error_of.h"
#include "platform/text.h"

namespace platform {
namespace {

// Every member does nothing and returns Empty, and the class serves only to make object Variants.
// A conversion that read a value through Get would get Empty, yet the tables expect kTypeMismatch
// for an object.
class NoMembers : public Dispatch {
 public:
  Variant Get(std::string_view) override { return {}; }
  void Let(std::string_view, const Variant&) override {}
  Variant Call(std::string_view, std::span<const Variant>) override { return {}; }
};

Variant AnObject() { return Variant::Object(std::make_shared<NoMembers>()); }

// The default locale with only the decimal separator changed; the point rows show that the default
// reads a point.
Locale WithSeparator(char16_t separator) {
  Locale locale;
  locale.decimalSeparator = separator;
  return locale;
}

// The default locale with only the short date pattern changed; ToString writes dates in it and
// ToDate reads them with it.
Locale WithDatePattern(std::u16string pattern) {
  Locale locale;
  locale.shortDatePattern = std::move(pattern);
  return locale;
}

// Built once at namespace scope and shared by the rows of every table.
const Locale kComma = WithSeparator(u',');
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The trailing members have defaults, so a row may stop after expected or after error.
struct LongCase {
  const char* name;
  Variant value;
  std::int32_t expected;
  int error = 0;
  Locale locale = Locale::Default();
};

// Non-integers round half to even, also when the half comes from text: 2.5 gives 2 and 3.5 gives
// 4. Boolean true is -1 and Empty is 0. Text is read as a number with the locale's separator,
// never as True or False. At the edges, 2147483647.5 rounds to the even 2147483648, past the top,
// and overflows, while -2147483648.5 rounds to the even -2147483648, the lowest long, and passes.
TEST(ToLong, Table) {
  const LongCase cases[] = {
      {"half rounds down to even", Variant::Double(2.5), 2},
      {"half rounds up to even", Variant::Double(3.5), 4},
      {"negative half to even", Variant::Double(-2.5), -2},
      {"negative half up to even", Variant::Double(-3.5), -4},
      {"zero point five", Variant::Double(0.5), 0},
      {"just under a half", Variant::Double(2.4999999), 2},
      {"just over a half", Variant::Double(2.5000001), 3},
      {"single half to even", Variant::Single(1.5f), 2},
      {"single half to even down", Variant::Single(4.5f), 4},
      {"integer passes", Variant::Integer(-32768), -32768},
      {"long passes", Variant::Long(2147483647), 2147483647},
      {"boolean true", Variant::Boolean(true), -1},
      {"boolean false", Variant::Boolean(false), 0},
      {"empty", Variant(), 0},
      {"date serial half to even", Variant::Date(41158.5), 41158},
      {"date serial rounds", Variant::Date(41159.75), 41160},
      {"text with blanks", Variant::String(u"  12.5 "), 12},
      {"text half to even up", Variant::String(u"13.5"), 14},
      {"text with sign and exponent", Variant::String(u"-2.5E1"), -25},
      {"text with plus", Variant::String(u"+7"), 7},
      {"text without leading digit", Variant::String(u".5"), 0},
      {"text with comma separator", Variant::String(u"11,5"), 12, 0, kComma},
      {"text True is not a number", Variant::String(u"True"), 0, kTypeMismatch},
      {"text False is not a number", Variant::String(u"false"), 0, kTypeMismatch},
      {"empty text", Variant::String(u""), 0, kTypeMismatch},
      {"blank text", Variant::String(u"   "), 0, kTypeMismatch},
      {"letters", Variant::String(u"abc"), 0, kTypeMismatch},
      {"two points", Variant::String(u"1.2.3"), 0, kTypeMismatch},
      {"inner blank", Variant::String(u"12 34"), 0, kTypeMismatch},
      {"exponent without digits", Variant::String(u"1e"), 0, kTypeMismatch},
      {"point with comma locale", Variant::String(u"10.5"), 0, kTypeMismatch, kComma},
      {"comma with point locale", Variant::String(u"10,5"), 0, kTypeMismatch},
      {"highest half rounds out of range", Variant::Double(2147483647.5), 0, kOverflow},
      {"lowest half rounds to even in range", Variant::Double(-2147483648.5), -2147483647 - 1},
      {"below range", Variant::Double(-2147483648.6), 0, kOverflow},
      {"large text", Variant::String(u"3e9"), 0, kOverflow},
      {"text beyond double", Variant::String(u"1e400"), 0, kOverflow},
      {"NaN", Variant::Double(kNaN), 0, kOverflow},
      {"infinity", Variant::Double(kInf), 0, kOverflow},
      {"single beyond range", Variant::Single(3e9f), 0, kOverflow},
      {"missing", Variant::Missing(), 0, kTypeMismatch},
      {"object", AnObject(), 0, kTypeMismatch},
      {"bytes", Variant::Bytes({1}), 0, kTypeMismatch},
  };
  // result is checked only when no error is expected, because a raising call never assigns it.
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t result = 0;
    EXPECT_EQ(ErrorOf([&] { result = ToLong(c.value, c.locale); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(result, c.expected);
    }
  }
}

// The same rounding and range rules hold outside Variant: 1e9 + 0.5 lies halfway and goes to the
// even 1000000000, and 2147483648.0 is one past the top.
TEST(SingleAndDoubleToLong, HalvesToEvenAndRange) {
  struct Case {
    double value;
    std::int32_t expected;
    int error;
  };
  const Case cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 0},
      {-0.5, 0, 0},
      {-1.5, -2, 0},
      {1e9 + 0.5, 1000000000, 0},
      {-2147483648.0, -2147483647 - 1, 0},
      {2147483647.0, 2147483647, 0},
      {2147483648.0, 0, kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::int32_t result = 0;
    EXPECT_EQ(ErrorOf([&] { result = DoubleToLong(c.value); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(result, c.expected);
    }
  }
  // 2147483647 is not a single; the nearest one, 2^31, is out of range.
  EXPECT_EQ(ErrorOf([] { SingleToLong(2147483647.0f); }), kOverflow);
  // -2^31 is exactly a single and lies in range.
  EXPECT_EQ(SingleToLong(-2147483648.0f), -2147483647 - 1);
  EXPECT_EQ(SingleToLong(2.5f), 2);
  // NaN is kOverflow, as for a double.
  EXPECT_EQ(ErrorOf([] { SingleToLong(std::numeric_limits<float>::quiet_NaN()); }), kOverflow);
}

// Same shape as LongCase, with the result as a 16-bit Boolean.
struct BooleanCase {
  const char* name;
  Variant value;
  std::int16_t expected;
  int error = 0;
  Locale locale = Locale::Default();
};

// Any non-zero number is true and zero is false, Empty is false, and a Date counts by its serial.
// Text is first matched against True and False, in any case and with blanks around. Otherwise it
// is read as a number in the locale, so "0,5" under a comma locale is non-zero and true. Other
// words, or True followed by letters, are kTypeMismatch.
TEST(ToBoolean, Table) {
  const BooleanCase cases[] = {
      {"small double", Variant::Double(0.1), kTrue},
      {"zero double", Variant::Double(0), kFalse},
      {"zero integer", Variant::Integer(0), kFalse},
      {"positive long", Variant::Long(5), kTrue},
      {"negative single", Variant::Single(-0.25f), kTrue},
      {"boolean", Variant::Boolean(true), kTrue},
      {"date serial 0", Variant::Date(0), kFalse},
      {"empty", Variant(), kFalse},
      {"True", Variant::String(u"True"), kTrue},
      {"false lower case", Variant::String(u"false"), kFalse},
      {"TRUE upper case", Variant::String(u"TRUE"), kTrue},
      {"mixed case with blanks", Variant::String(u" tRuE "), kTrue},
      {"numeric text zero", Variant::String(u"0"), kFalse},
      {"numeric text non-zero", Variant::String(u"-3"), kTrue},
      {"numeric text with comma", Variant::String(u"0,5"), kTrue, 0, kComma},
      {"yes is not a boolean", Variant::String(u"yes"), 0, kTypeMismatch},
      {"True with trailing letter", Variant::String(u"Truex"), 0, kTypeMismatch},
      {"empty text", Variant::String(u""), 0, kTypeMismatch},
      {"missing", Variant::Missing(), 0, kTypeMismatch},
      {"object", AnObject(), 0, kTypeMismatch},
      {"bytes", Variant::Bytes({}), 0, kTypeMismatch},
  };
  for (const BooleanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked only when no error was expected, since a raising call leaves the start value in
    // place.
    std::int16_t result = 1;
    EXPECT_EQ(ErrorOf([&] { result = ToBoolean(c.value, c.locale); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(result, c.expected);
    }
  }
}

// Error rows leave expected empty, and it is not compared for them.
struct StringCase {
  const char* name;
  Variant value;
  std::u16string expected;
  int error = 0;
  Locale locale = Locale::Default();
};

// Plain notation for decimal exponents from -5 to below the digit limit (7 for a single, 15 for
// a double); E notation with a signed two-digit exponent outside it.
TEST(ToString, Table) {
  // Built through DateSerial, so these rows depend on it; date_test checks that this day is 41158.
  const double day = DateSerial(2012, 9, 6);
  // 16777216 has 8 whole digits, past a single's 7, so it goes to E notation rounded to 7 digits,
  // 1.677722E+07. 999999999999999.9 rounded to 15 digits carries into a 16th and becomes 1E+15. A
  // Date shows its time only when the serial has a fraction, and a time that rounds to midnight
  // moves to the next day. -1.25 counts its fraction away from zero and so is 06:00 on 1899-12-29.
  const StringCase cases[] = {
      {"single with half", Variant::Single(10.5f), u"10.5"},
      {"single whole", Variant::Single(9.0f), u"9"},
      {"single tenth", Variant::Single(0.1f), u"0.1"},
      {"single third keeps 7 digits", Variant::Single(1.0f / 3.0f), u"0.3333333"},
      {"single 7 whole digits", Variant::Single(1234567.0f), u"1234567"},
      {"single 8 whole digits goes to E", Variant::Single(16777216.0f), u"1.677722E+07"},
      {"single smallest plain", Variant::Single(1e-5f), u"0.00001"},
      {"single small in E", Variant::Single(1.5e-7f), u"1.5E-07"},
      {"single negative", Variant::Single(-2.75f), u"-2.75"},
      {"double sum shows 15 digits", Variant::Double(0.1 + 0.2), u"0.3"},
      {"double third", Variant::Double(1.0 / 3.0), u"0.333333333333333"},
      {"double two thirds rounds", Variant::Double(2.0 / 3.0), u"0.666666666666667"},
      {"double 15 whole digits", Variant::Double(123456789012345.0), u"123456789012345"},
      {"double 1E+15", Variant::Double(1e15), u"1E+15"},
      {"rounding carries into the exponent", Variant::Double(999999999999999.9), u"1E+15"},
      {"double 1E+20", Variant::Double(1e20), u"1E+20"},
      {"double 1E+300", Variant::Double(1e300), u"1E+300"},
      {"double smallest plain", Variant::Double(0.00001), u"0.00001"},
      {"double small in E", Variant::Double(1.5e-7), u"1.5E-07"},
      {"double negative small in E", Variant::Double(-2.5e-10), u"-2.5E-10"},
      {"double negative zero", Variant::Double(-0.0), u"0"},
      {"double with comma", Variant::Double(123.456), u"123,456", 0, kComma},
      {"single with comma", Variant::Single(10.5f), u"10,5", 0, kComma},
      {"E notation with comma", Variant::Double(1.5e20), u"1,5E+20", 0, kComma},
      {"integer", Variant::Integer(-32768), u"-32768"},
      {"long", Variant::Long(-2147483647 - 1), u"-2147483648"},
      {"true", Variant::Boolean(true), u"True"},
      {"false", Variant::Boolean(false), u"False"},
      {"empty", Variant(), u""},
      {"text passes", Variant::String(u"宋体"), u"宋体"},
      {"date", Variant::Date(day), u"2012-09-06"},
      {"date with time", Variant::Date(day + 0.5), u"2012-09-06 12:00:00"},
      {"date with seconds", Variant::Date(day + (13 * 3600 + 5 * 60 + 9) / 86400.0), u"2012-09-06 13:05:09"},
      {"time rounding to midnight is the next day", Variant::Date(day + 1 - 1e-9), u"2012-09-07"},
      {"date before the epoch with time", Variant::Date(-1.25), u"1899-12-29 06:00:00"},
      {"date in locale pattern", Variant::Date(day), u"06.09.2012", 0, WithDatePattern(u"dd.MM.yyyy")},
      {"date in short locale pattern", Variant::Date(day), u"6/9/2012", 0, WithDatePattern(u"d/M/yyyy")},
      {"earliest date", Variant::Date(-657434), u"0100-01-01"},
      {"date out of range", Variant::Date(1e7), u"", kOverflow},
      {"NaN", Variant::Double(kNaN), u"", kOverflow},
      {"infinite single", Variant::Single(std::numeric_limits<float>::infinity()), u"", kOverflow},
      {"missing", Variant::Missing(), u"", kTypeMismatch},
      {"object", AnObject(), u"", kTypeMismatch},
      {"bytes", Variant::Bytes({65}), u"", kTypeMismatch},
  };
  // Error rows expect empty text, but it is compared only when no error was expected.
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string result;
    EXPECT_EQ(ErrorOf([&] { result = ToString(c.value, c.locale); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(ToUtf8(result), ToUtf8(c.expected));
    }
  }
}

// Seven significant digits are enough for each of these singles to read back to the same float,
// with the default locale on both sides.
TEST(ToString, EveryShortSingleReadsBack) {
  for (float f : {0.1f, 0.2f, 0.7f, 1.1f, 3.3f, 10.5f, 99.99f, 123.456f, 0.001f, 7e-5f, 1e6f}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(StringToSingle(ToString(Variant::Single(f))), f);
  }
}

// The lowest long is kept as a row because its magnitude does not fit in a 32-bit signed value.
TEST(LongToString, Table) {
  EXPECT_EQ(LongToString(0), u"0");
  EXPECT_EQ(LongToString(-42), u"-42");
  EXPECT_EQ(LongToString(2147483647), u"2147483647");
  EXPECT_EQ(LongToString(-2147483647 - 1), u"-2147483648");
}

// Same shape as the Variant rows, with raw text as input.
struct SingleCase {
  const char* name;
  std::u16string text;
  float expected;
  int error = 0;
  Locale locale = Locale::Default();
};

// Blanks around, one sign, a point with digits on either side, and an exponent are accepted.
// Hexadecimal, nan, inf, full-width digits, two signs, or a lone sign or point are kTypeMismatch.
// A value too small for a single becomes 0 without error, even with an exponent too large for any
// integer, and zero with a huge exponent is still 0. Only a value too large is kOverflow.
TEST(StringToSingle, Table) {
  const SingleCase cases[] = {
      {"decimal", u"10.5", 10.5f},
      {"blanks, sign and exponent", u" -1.25e2 ", -125.0f},
      {"exponent with plus", u"2.5E+1", 25.0f},
      {"no leading digit", u".5", 0.5f},
      {"no trailing digit", u"5.", 5.0f},
      {"nearest single", u"0.1", 0.1f},
      {"comma locale", u"10,5", 10.5f, 0, kComma},
      {"largest single", u"3.4028235e38", FLT_MAX},
      {"underflows to zero", u"1e-50", 0.0f},
      {"huge negative exponent", u"1e-99999999999", 0.0f},
      {"zero with huge exponent", u"0e99999", 0.0f},
      {"comma with point locale", u"10,5", 0, kTypeMismatch},
      {"point with comma locale", u"10.5", 0, kTypeMismatch, kComma},
      {"empty", u"", 0, kTypeMismatch},
      {"blanks", u"   ", 0, kTypeMismatch},
      {"sign alone", u"-", 0, kTypeMismatch},
      {"point alone", u".", 0, kTypeMismatch},
      {"letters", u"abc", 0, kTypeMismatch},
      {"hexadecimal", u"0x10", 0, kTypeMismatch},
      {"nan", u"nan", 0, kTypeMismatch},
      {"inf", u"inf", 0, kTypeMismatch},
      {"two signs", u"+-1", 0, kTypeMismatch},
      {"full-width digit", u"１", 0, kTypeMismatch},
      {"beyond single", u"1e39", 0, kOverflow},
      {"beyond single negative", u"-3.5e38", 0, kOverflow},
      {"huge exponent", u"1e99999999999", 0, kOverflow},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1, which no row expects, and is checked only when no error was expected.
    float result = -1;
    EXPECT_EQ(ErrorOf([&] { result = StringToSingle(c.text, c.locale); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(result, c.expected);
    }
  }
}

// The description must quote the refused text, not only the error number.
TEST(StringToSingle, ErrorNamesTheText) {
  try {
    StringToSingle(u"12abc");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kTypeMismatch);
    EXPECT_NE(e.description().find("12abc"), std::string::npos) << e.description();
  }
}

// Unlike ToLong, nothing is rounded: a Single widens exactly and a Date gives its serial with its
// fraction.
TEST(ToDouble, Table) {
  EXPECT_EQ(ToDouble(Variant()), 0.0);
  EXPECT_EQ(ToDouble(Variant::Boolean(true)), -1.0);
  EXPECT_EQ(ToDouble(Variant::Single(0.1f)), static_cast<double>(0.1f));
  EXPECT_EQ(ToDouble(Variant::Date(41158.25)), 41158.25);
  EXPECT_EQ(ToDouble(Variant::String(u"1,25"), kComma), 1.25);
  EXPECT_EQ(ErrorOf([] { ToDouble(Variant::String(u"True")); }), kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { ToDouble(Variant::Missing()); }), kTypeMismatch);
}

// Same shape as the other rows, with the expected serial as a double.
struct DateCase {
  const char* name;
  Variant value;
  double expected;
  int error = 0;
  Locale locale = Locale::Default();
};

// Numbers are taken as serials and must lie from -657434, 0100-01-01, to below 2958466, the day
// after 9999-12-31; 2958465.5 is still in range. Text is read only as a date: ISO yyyy-MM-dd with
// an optional time under any locale, otherwise the locale's pattern. A plain number in text is
// kTypeMismatch. Unlike ToLong, Boolean and Empty are refused. Under d/M/yyyy, 9/6/2012 is 9 June,
// 89 days before day.
TEST(ToDate, Table) {
  const double day = 41158;  // 2012-09-06
  const DateCase cases[] = {
      {"date as is", Variant::Date(123.25), 123.25},
      {"long as serial", Variant::Long(2), 2},
      {"integer as serial", Variant::Integer(-1), -1},
      {"double as serial", Variant::Double(day + 0.5), day + 0.5},
      {"earliest serial", Variant::Double(-657434), -657434},
      {"latest serial", Variant::Double(2958465.5), 2958465.5},
      {"before the earliest", Variant::Double(-657435), 0, kOverflow},
      {"after the latest", Variant::Double(2958466), 0, kOverflow},
      {"NaN", Variant::Double(kNaN), 0, kOverflow},
      {"iso text", Variant::String(u"2012-09-06"), day},
      {"iso text with blanks", Variant::String(u" 2012-09-06 "), day},
      {"iso text with time", Variant::String(u"2012-09-06 12:00:00"), day + 0.5},
      {"iso text with short time", Variant::String(u"2012-09-06 6:00"), day + 0.25},
      {"leap day", Variant::String(u"2024-02-29"), 45351},
      {"1600 was a leap year", Variant::String(u"1600-02-29"), -109512},
      {"impossible day", Variant::String(u"2023-02-30"), 0, kTypeMismatch},
      {"no leap day", Variant::String(u"2023-02-29"), 0, kTypeMismatch},
      {"1900 was no leap year", Variant::String(u"1900-02-29"), 0, kTypeMismatch},
      {"month 13", Variant::String(u"2012-13-01"), 0, kTypeMismatch},
      {"year before 100", Variant::String(u"0099-12-31"), 0, kTypeMismatch},
      {"two-digit year", Variant::String(u"12-09-06"), 0, kTypeMismatch},
      {"hour 24", Variant::String(u"2012-09-06 24:00"), 0, kTypeMismatch},
      {"trailing text", Variant::String(u"2012-09-06x"), 0, kTypeMismatch},
      {"not a date", Variant::String(u"hello"), 0, kTypeMismatch},
      {"empty text", Variant::String(u""), 0, kTypeMismatch},
      {"numeric text", Variant::String(u"41158"), 0, kTypeMismatch},
      {"dotted locale", Variant::String(u"06.09.2012"), day, 0, WithDatePattern(u"dd.MM.yyyy")},
      {"iso still read under dotted locale", Variant::String(u"2012-09-06"), day, 0, WithDatePattern(u"dd.MM.yyyy")},
      {"impossible date under dotted locale", Variant::String(u"30.02.2023"), 0, kTypeMismatch,
       WithDatePattern(u"dd.MM.yyyy")},
      {"short locale", Variant::String(u"6/9/2012"), day, 0, WithDatePattern(u"d/M/yyyy")},
      {"short locale with zeros", Variant::String(u"06/09/2012"), day, 0, WithDatePattern(u"d/M/yyyy")},
      {"day comes first in d/M/yyyy", Variant::String(u"9/6/2012"), 41069, 0, WithDatePattern(u"d/M/yyyy")},
      {"boolean", Variant::Boolean(true), 0, kTypeMismatch},
      {"empty", Variant(), 0, kTypeMismatch},
      {"missing", Variant::Missing(), 0, kTypeMismatch},
      {"object", AnObject(), 0, kTypeMismatch},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked only when no error was expected; -1 is also a valid expected serial, so the start
    // value proves nothing by itself.
    double result = -1;
    EXPECT_EQ(ErrorOf([&] { result = ToDate(c.value, c.locale); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(result, c.expected);
    }
  }
}

// For each pattern, ToString's text must read back to the exact serial, so days before the epoch
// and times of day round-trip too. The time row is -1.25, and -109205.0 is 1601-01-01.
TEST(ToDate, ReadsBackWhatToStringWrites) {
  for (const char16_t* pattern : {u"yyyy-MM-dd", u"dd.MM.yyyy", u"d/M/yyyy", u"M/d/yyyy"}) {
    const Locale locale = WithDatePattern(pattern);
    for (double serial : {-657434.0, -109205.0, -1.25, 0.0, 2.0, 41158.5, 2958465.0}) {
      SCOPED_TRACE(ToUtf8(pattern) + " " + std::to_string(serial));
      const Variant date = Variant::Date(serial);
      EXPECT_EQ(ToDate(Variant::String(ToString(date, locale)), locale), serial);
    }
  }
}

}  // namespace
}  // namespace platform
