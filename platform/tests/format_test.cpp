/*
 * Tests Format with the patterns it accepts, the exact percent pattern 0% and date patterns,
 * through a shared row type and Check. Check runs Format under ErrorOf and compares the UTF-8 form
 * of the result only when no error was expected. Any other pattern, near variants of the accepted
 * ones included, must raise kInvalidCall with the pattern quoted in the description.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/error.h"
#include "platform/tests/error_of.h"
#include "platform/text.h"

namespace platform {
namespace {

// expected is UTF-8 text; error rows leave it empty and it is not compared.
struct Case {
  const char* name;
  Variant value;
  const char* expected;
  int error = 0;
};

void Check(const Case& c, std::u16string_view pattern) {
  SCOPED_TRACE(c.name);
  std::u16string result;
  // Every row goes through the same call, with the last two arguments fixed at 1.
  EXPECT_EQ(ErrorOf([&] { result = Format(c.value, pattern, 1, 1); }), c.error);
  if (c.error == 0) {
    EXPECT_EQ(ToUtf8(result), c.expected);
  }
}

// "0%" rounds the decimal the value reads as, not its binary approximation; exact halves go away
// from zero. The binary value of each "decimal half" row lies just below the half, so a plain
// round(x * 100) gives the row's "naive" result instead.
TEST(FormatPercent, Table) {
  // The value is first taken as a number: Boolean true is -100%, Empty is 0%, and numeric text is
  // read. Text that is no number is kTypeMismatch, and NaN and infinity are kOverflow. A result
  // that rounds to 0 loses its sign, 9.995 carries to 1000%, and 1e20 is written out in full
  // without E notation.
  const Case cases[] = {
      {"one third", Variant::Double(1.0 / 3.0), "33%"},
      {"two thirds", Variant::Double(2.0 / 3.0), "67%"},
      {"exact half away from zero", Variant::Double(0.125), "13%"},
      {"negative exact half away from zero", Variant::Double(-0.125), "-13%"},
      {"decimal half 0.145 (naive 14%)", Variant::Double(0.145), "15%"},
      {"decimal half 0.285 (naive 28%)", Variant::Double(0.285), "29%"},
      {"decimal half 1.005 (naive 100%)", Variant::Double(1.005), "101%"},
      {"decimal half 0.575 (naive 57%)", Variant::Double(0.575), "58%"},
      {"just under a half stays down", Variant::Double(0.14499), "14%"},
      {"sum with binary noise", Variant::Double(0.1 + 0.2), "30%"},
      {"whole number", Variant::Double(5.0), "500%"},
      {"zero", Variant::Double(0.0), "0%"},
      {"negative quarter", Variant::Double(-0.25), "-25%"},
      {"half of one percent rounds up", Variant::Double(0.005), "1%"},
      {"below half of one percent", Variant::Double(0.004), "0%"},
      {"negative rounding to zero has no sign", Variant::Double(-0.004), "0%"},
      {"negative zero", Variant::Double(-0.0), "0%"},
      {"decimal half carries through nines (naive 999%)", Variant::Double(9.995), "1000%"},
      {"carry into a new digit", Variant::Double(0.995), "100%"},
      {"tiny", Variant::Double(1e-300), "0%"},
      {"large", Variant::Double(1e20), "10000000000000000000000%"},
      {"single decimal half", Variant::Single(0.145f), "15%"},
      {"single third", Variant::Single(1.0f / 3.0f), "33%"},
      {"integer", Variant::Integer(3), "300%"},
      {"long", Variant::Long(-1), "-100%"},
      {"boolean", Variant::Boolean(true), "-100%"},
      {"empty", Variant(), "0%"},
      {"numeric text", Variant::String(u"0.5"), "50%"},
      {"text that is no number", Variant::String(u"abc"), "", kTypeMismatch},
      {"missing", Variant::Missing(), "", kTypeMismatch},
      {"NaN", Variant::Double(std::numeric_limits<double>::quiet_NaN()), "", kOverflow},
      {"infinity", Variant::Double(std::numeric_limits<double>::infinity()), "", kOverflow},
  };
  // Every row of this table uses the same pattern.
  for (const Case& c : cases) Check(c, u"0%");
}

TEST(FormatDate, Table) {
  const double day = 41158;  // 2012-09-06
  // A date pattern drops the time of day, takes numbers as serials, reads text as a date and
  // refuses Boolean. A serial outside the calendar is kOverflow.
  const Case cases[] = {
      {"date", Variant::Date(day), "2012-09-06"},
      {"time of day is dropped", Variant::Date(day + 0.99), "2012-09-06"},
      {"earliest date keeps four digits", Variant::Date(-657434), "0100-01-01"},
      {"before the epoch", Variant::Date(-109205), "1601-01-01"},
      {"latest date", Variant::Date(2958465.5), "9999-12-31"},
      {"serial as double", Variant::Double(day), "2012-09-06"},
      {"date text", Variant::String(u"2012-09-06"), "2012-09-06"},
      {"text that is no date", Variant::String(u"abc"), "", kTypeMismatch},
      {"impossible date text", Variant::String(u"2023-02-30"), "", kTypeMismatch},
      {"serial out of range", Variant::Date(1e8), "", kOverflow},
      {"boolean", Variant::Boolean(true), "", kTypeMismatch},
  };
  for (const Case& c : cases) Check(c, u"yyyy-MM-dd");
  // Under d/M/yyyy the day comes first and neither field is padded.
  Check({"other order", Variant::Date(day), "6/9/2012"}, u"d/M/yyyy");
}

TEST(Format, UnsupportedPatternIsInvalidCallNamingIt) {
  // Near variants of the two accepted forms, times, two-digit years, named formats and the empty
  // pattern are all refused.
  for (const char16_t* pattern : {u"0.00", u"#,##0", u"0 %", u"00%", u"hh:mm", u"yy-MM-dd", u"Long Date", u""}) {
    SCOPED_TRACE(ToUtf8(pattern));
    try {
      Format(Variant::Double(0.5), pattern);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kInvalidCall);
      // The description must hold the pattern inside double quotes.
      EXPECT_NE(e.description().find("\"" + ToUtf8(pattern) + "\""), std::string::npos) << e.description();
    }
  }
}

}  // namespace
}  // namespace platform
