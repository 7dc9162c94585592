// The host locale taken from Qt's: decimal point and short-date format in our pattern letters.
#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include "host/qt/qt_host.h"
#include "host/qtgui/locale.h"
#include "platform/convert.h"

namespace host::qt {
namespace {

struct PatternCase {
  const char* name;
  const char* qt;
  const char16_t* ours;
};
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class DatePattern : public ::testing::TestWithParam<PatternCase> {};

const PatternCase kPatterns[] = {
    {"UnitedStatesTwoDigitYear", "M/d/yy", u"M/d/yyyy"},
    {"GermanDots", "dd.MM.yy", u"dd.MM.yyyy"},
    {"ChineseSlashes", "yyyy/M/d", u"yyyy/M/d"},
    {"IsoAsIs", "yyyy-MM-dd", u"yyyy-MM-dd"},
    {"QuotedLiteral", "d'.'M'.'yyyy", u"d.M.yyyy"},
    {"WeekdayDropped", "ddd dd/MM/yyyy", u"dd/MM/yyyy"},
    {"MonthNameFallsBack", "d MMM yyyy", u"yyyy-MM-dd"},
    // No year at all cannot be read back as a date: the default stands in.
    {"NoYear", "dd/MM", u"yyyy-MM-dd"},
};

TEST_P(DatePattern, QtFormatBecomesOurs) { EXPECT_EQ(qtgui::DatePatternFrom(GetParam().qt), GetParam().ours); }
INSTANTIATE_TEST_SUITE_P(Formats, DatePattern, ::testing::ValuesIn(kPatterns),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HostLocale, GermanLocaleReadsCommaNumbersAndItsShortDates) {
  const platform::Locale german = qtgui::LocaleFrom(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.decimalSeparator, u',');
  EXPECT_FLOAT_EQ(platform::StringToSingle(u"10,5", german), 10.5f);
  // The date picker shows dates in the pattern; what it shows must read back as that day.
  const QString shown = QDate(2012, 9, 6).toString(QString::fromStdU16String(german.shortDatePattern));
  EXPECT_EQ(shown, "06.09.2012");
  EXPECT_DOUBLE_EQ(platform::ToDate(platform::Variant::String(shown.toStdU16String()), german), 41158);
}

}  // namespace
}  // namespace host::qt
