/*
 * Tests the proleptic Gregorian calendar behind date serials. DateSerial and CivilFromSerial are
 * checked against known days and over every day from year 100 to 9999. Other tests cover the
 * checks that refuse impossible dates and serials, the patterns that FormatDate writes and
 * ParseDate reads, and SystemToday. Impossible dates are kInvalidCall, serials out of range are
 * kOverflow, and text that does not match a pattern is kTypeMismatch.
 */
#include "platform/date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/tests/error_of.h"
#include "platform/text.h"

namespace platform {
namespace {

// Serials from outside this code: the OLE date of each day, as counted by Python's datetime
// (proleptic Gregorian) from 1899-12-30.
TEST(DateSerial, KnownDays) {
  struct Case {
    const char* name;
    CivilDate date;
    double serial;
  };
  // 1900-03-01 is 61: 1900-01-01 is 2, 28 February is 2 + 58 = 60, and with no 29 February the
  // next day is 61.
  const Case cases[] = {
      {"epoch", {1899, 12, 30}, 0},
      {"day after the epoch", {1899, 12, 31}, 1},
      {"first day of 1900", {1900, 1, 1}, 2},
      {"day before the epoch", {1899, 12, 29}, -1},
      {"1900 has no 29 February", {1900, 3, 1}, 61},
      {"Unix epoch", {1970, 1, 1}, 25569},
      {"2000", {2000, 1, 1}, 36526},
      {"2012-09-06", {2012, 9, 6}, 41158},
      {"leap day 2024", {2024, 2, 29}, 45351},
      {"leap day 1600", {1600, 2, 29}, -109512},
      {"1601, the file-time epoch", {1601, 1, 1}, -109205},
      {"earliest", {100, 1, 1}, -657434},
      {"latest", {9999, 12, 31}, 2958465},
  };
  // Each row checks both directions, serial from date and date from serial.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DateSerial(c.date.year, c.date.month, c.date.day), c.serial);
    EXPECT_EQ(CivilFromSerial(c.serial), c.date);
  }
}

// Walks every day of the range: serials must be consecutive and read back to the same day.
TEST(DateSerial, EveryDayFromYear100To9999) {
  // The serial each day should have, starting at the earliest; after the last day it is one past
  // 2958465.
  double expected = -657434;
  int mismatches = 0;
  for (int y = kMinYear; y <= kMaxYear; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // The day loop ends at the first day IsValidDate refuses, so it walks each month's real
      // length, leap days included.
      for (int d = 1; IsValidDate(y, m, d); ++d) {
        const double serial = DateSerial(y, m, d);
        const CivilDate back = CivilFromSerial(serial);
        // Counting mismatches gives one failure message in place of one per wrong day.
        if (serial != expected || back != CivilDate{y, m, d}) ++mismatches;
        ++expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(expected, 2958466);
}

TEST(DateSerial, ImpossibleDatesAreInvalidCalls) {
  struct Case {
    const char* name;
    int year, month, day;
  };
  const Case cases[] = {
      {"30 February", 2023, 2, 30},
      {"29 February, no leap year", 2023, 2, 29},
      {"29 February 1900", 1900, 2, 29},
      {"31 April", 2024, 4, 31},
      {"month 0", 2024, 0, 1},
      {"month 13", 2024, 13, 1},
      {"day 0", 2024, 1, 0},
      {"year 99", 99, 12, 31},
      {"year 10000", 10000, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(IsValidDate(c.year, c.month, c.day));
    // DateSerial raises kInvalidCall for each date that IsValidDate refuses.
    EXPECT_EQ(ErrorOf([&] { DateSerial(c.year, c.month, c.day); }), kInvalidCall);
  }
  // 2000 is a leap year, being divisible by 400, unlike 1900.
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
}

TEST(CivilFromSerial, DropsTheTimeOfDay) {
  EXPECT_EQ(CivilFromSerial(0.99), (CivilDate{1899, 12, 30}));
  EXPECT_EQ(CivilFromSerial(41158.75), (CivilDate{2012, 9, 6}));
  // Before the epoch the time counts away from zero: -1.25 is 1899-12-29 06:00.
  EXPECT_EQ(CivilFromSerial(-1.25), (CivilDate{1899, 12, 29}));
  // A time on the earliest day stays in range.
  EXPECT_EQ(CivilFromSerial(-657434.5), (CivilDate{100, 1, 1}));
  EXPECT_EQ(CivilFromSerial(2958465.999), (CivilDate{9999, 12, 31}));
}

TEST(CivilFromSerial, OutOfRangeIsOverflow) {
  // NaN and infinity are kOverflow, not converted.
  for (double serial : {-657435.0, 2958466.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(serial);
    EXPECT_EQ(ErrorOf([&] { CivilFromSerial(serial); }), kOverflow);
  }
}

// Only numeric day, month and four-digit year fields, with literal text between them, count.
// Two-digit years, named months or days, times and empty text do not. A pattern need not hold all
// three fields.
TEST(DatePattern, WhatCountsAsADatePattern) {
  struct Case {
    const char16_t* pattern;
    bool isDate;
  };
  const Case cases[] = {
      {u"yyyy-MM-dd", true},   {u"d/M/yyyy", true}, {u"dd.MM.yyyy", true}, {u"MM/dd", true},
      {u"yyyy年M月d日", true}, {u"0%", false},      {u"yy-MM-dd", false},  {u"MMM d", false},
      {u"hh:mm", false},       {u"", false},        {u"-", false},         {u"ddd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern));
    EXPECT_EQ(IsDatePattern(c.pattern), c.isDate);
  }
}

TEST(DatePattern, FormatsEachField) {
  const CivilDate day{812, 3, 4};
  // yyyy pads the year to four digits and MM and dd pad to two, while d and M use only the digits
  // needed.
  EXPECT_EQ(FormatDate(day, u"yyyy-MM-dd"), u"0812-03-04");
  EXPECT_EQ(FormatDate(day, u"d/M/yyyy"), u"4/3/0812");
  EXPECT_EQ(FormatDate({2012, 11, 25}, u"d/M/yyyy"), u"25/11/2012");
  // Literal text, spaces and non-ASCII characters included, is copied as it stands.
  EXPECT_EQ(FormatDate({2012, 11, 25}, u"dd.MM. yyyy"), u"25.11. 2012");
  EXPECT_EQ(FormatDate({2012, 9, 6}, u"yyyy年M月d日"), u"2012年9月6日");
}

TEST(DatePattern, BadPatternIsInvalidCallNamingIt) {
  try {
    FormatDate({2012, 9, 6}, u"yy/MM/dd");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kInvalidCall);
    // The description must quote the refused pattern.
    EXPECT_NE(e.description().find("yy/MM/dd"), std::string::npos) << e.description();
  }
  // Reading needs year, month and day, each once.
  EXPECT_EQ(ErrorOf([] { ParseDate(u"09-06", u"MM-dd"); }), kInvalidCall);
  EXPECT_EQ(ErrorOf([] { ParseDate(u"2012-09-06-07", u"yyyy-MM-dd-dd"); }), kInvalidCall);
}

TEST(DatePattern, ParseRejectsMismatchedText) {
  // Each field takes a limited number of digits, and separators must match exactly. A time needs
  // hours and minutes, hours below 24 and minutes and seconds below 60, and nothing may follow it.
  for (const char16_t* text : {u"2012/09/06", u"2012-09", u"2012-09-06-", u"2012-009-06", u"20120-09-06",
                               u"2012-09-06 12", u"2012-09-06 12:60", u"2012-09-06 12:00:60", u"2012-09-06  x"}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(ErrorOf([&] { ParseDate(text, u"yyyy-MM-dd"); }), kTypeMismatch);
  }
}

TEST(SystemToday, IsTodayWithoutTime) {
  const double today = SystemToday();
  EXPECT_EQ(today, std::floor(today));
  // Whatever the time zone, the local date is within a day of the UTC date.
  const double utcDays = static_cast<double>(std::time(nullptr) / 86400) + 25569;
  EXPECT_LE(std::fabs(today - utcDays), 1.0);
}

}  // namespace
}  // namespace platform
