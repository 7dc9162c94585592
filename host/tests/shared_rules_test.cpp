// The rules both hosts take from host/: what a text box does with the KeyAscii its handlers left,
// how a key argument a handler stored is read back, and which dates a picker accepts.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "host/date_picker.h"
#include "host/keys.h"
#include "platform/date.h"
#include "platform/error.h"

namespace host {
namespace {

using platform::Variant;

// One row: the KeyAscii left after the handlers ran, whether the box is locked, and what the box
// must then do.
struct EffectRow {
  const char* name;
  char16_t keyAscii;
  bool locked;
  KeyEffect effect;
};
// Prints a row by its name, so a failure names the row rather than dumping its bytes.
void PrintTo(const EffectRow& row, std::ostream* os) { *os << row.name; }

class KeyEffectTable : public ::testing::TestWithParam<EffectRow> {};

TEST_P(KeyEffectTable, TextBoxActsOnWhatTheHandlersLeft) {
  const auto& row = GetParam();
  // The rows show the rule: 0 and characters below space other than backspace do nothing,
  // backspace deletes, space and above are typed, and a locked box ignores every key.
  EXPECT_EQ(KeyEffectOf(row.keyAscii, row.locked), row.effect);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyEffectTable,
    ::testing::Values(EffectRow{"ZeroDropsTheKey", 0, false, KeyEffect::None},
                      EffectRow{"BackspaceDeletes", kBackspace, false, KeyEffect::Backspace},
                      EffectRow{"ReturnIsNotTyped", 13, false, KeyEffect::None},
                      EffectRow{"ControlCharacterBelowSpaceIsNotTyped", 31, false, KeyEffect::None},
                      EffectRow{"SpaceIsTyped", u' ', false, KeyEffect::Insert},
                      EffectRow{"CjkCharacterIsTyped", u'\u59d3', false, KeyEffect::Insert},
                      EffectRow{"LockedBoxKeepsItsTextOnBackspace", kBackspace, true, KeyEffect::None},
                      EffectRow{"LockedBoxKeepsItsTextOnALetter", u'a', true, KeyEffect::None}),
    [](const auto& p) { return std::string(p.param.name); });

// One row: the Variant a handler stored into the key argument and either the Integer read from it
// or, when read is empty, the run-time error reading must raise.
struct ArgumentRow {
  const char* name;
  Variant stored;
  std::optional<std::int16_t> read;  // none: the error below
  std::int32_t error;
};
void PrintTo(const ArgumentRow& row, std::ostream* os) { *os << row.name; }

class KeyArgumentTable : public ::testing::TestWithParam<ArgumentRow> {};

TEST_P(KeyArgumentTable, HandlersMayStoreAnyNumericType) {
  const auto& row = GetParam();
  if (row.read) {
    // A value in range reads back as that Integer whatever numeric type it was stored as.
    EXPECT_EQ(KeyArgument(row.stored), *row.read);
    return;
  }
  try {
    // Called for its error alone; returning means it read a value it should have refused.
    KeyArgument(row.stored);
    ADD_FAILURE() << "no error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), row.error);
  }
}

// Longs from -32768 to 32767 convert, one past either end raises kOverflow, and text that is no
// number raises kTypeMismatch; the error column is 0 in rows that read.
INSTANTIATE_TEST_SUITE_P(Rows, KeyArgumentTable,
                         ::testing::Values(ArgumentRow{"IntegerAsStored", Variant::Integer(65), 65, 0},
                                           ArgumentRow{"LongInRange", Variant::Long(119), 119, 0},
                                           ArgumentRow{"LargestInteger", Variant::Long(32767), 32767, 0},
                                           ArgumentRow{"SmallestInteger", Variant::Long(-32768), -32768, 0},
                                           ArgumentRow{"LongAboveIntegerOverflows", Variant::Long(32768), std::nullopt,
                                                       platform::kOverflow},
                                           ArgumentRow{"LongBelowIntegerOverflows", Variant::Long(-32769), std::nullopt,
                                                       platform::kOverflow},
                                           ArgumentRow{"TextThatIsNoNumberMismatches", Variant::String(u"a"),
                                                       std::nullopt, platform::kTypeMismatch}),
                         [](const auto& p) { return std::string(p.param.name); });

// Letters give the code of their upper case, so a and A share a key code; digits are their own
// code.
TEST(KeyCodeOf, LettersAreTheirUpperCaseOthersThemselves) {
  EXPECT_EQ(KeyCodeOf(u'a'), 'A');
  EXPECT_EQ(KeyCodeOf(u'z'), 'Z');
  EXPECT_EQ(KeyCodeOf(u'Q'), 'Q');
  EXPECT_EQ(KeyCodeOf(u'7'), '7');
}

// The fault: a typed "!" gave key code 33, which is Page Up, and "-" 45, which is Insert; the
// Qt hosts, whose keys carry their own codes, raised no KeyUp at all for "!".
TEST(KeyCodeOf, OtherCharactersAreTheirKeysOrHaveNone) {
  // Each character with the key code it must give, 0 for one that has no key of its own.
  const struct {
    char16_t character;
    std::int16_t code;
  } rows[] = {{u' ', kKeySpace}, {u'\b', kKeyBack}, {u'\r', kKeyReturn}, {u'\t', kKeyTab},  {u'\x1b', kKeyEscape},
              {u'-', kKeyMinus}, {u',', kKeyComma}, {u'.', kKeyPeriod},  {u'/', kKeySlash}, {u'=', kKeyEqual},
              {u'!', 0},         {u'%', 0},         {u'张', 0},          {u'é', 0}};
  // The message gives the character's code, so a failing row can be told apart.
  for (const auto& r : rows) EXPECT_EQ(KeyCodeOf(r.character), r.code) << static_cast<int>(r.character);
}

// A picker narrowed to March 2024; serials are days since 1899-12-30, the fraction the time.
const double kFirst = platform::DateSerial(2024, 3, 1);
// Midnight starting March 31; the rows show that the whole of that day still counts as in range.
const double kLast = platform::DateSerial(2024, 3, 31);

// One row: the value offered to the picker and the serial it must accept.
struct DateRow {
  const char* name;
  Variant value;
  std::optional<double> accepted;  // the serial; none: 380
};
void PrintTo(const DateRow& row, std::ostream* os) { *os << row.name; }

class AcceptDateTable : public ::testing::TestWithParam<DateRow> {};

TEST_P(AcceptDateTable, WholeDaysOfTheRange) {
  const auto& row = GetParam();
  // AcceptDate reads text values in the locale it is given.
  const platform::Locale locale = platform::Locale::Default();
  if (row.accepted) {
    // An accepted value comes back as its serial with its time of day kept, so 18:00 on the last
    // day is kLast + 0.75.
    EXPECT_EQ(AcceptDate(row.value, locale, kFirst, kLast), *row.accepted);
    return;
  }
  try {
    AcceptDate(row.value, locale, kFirst, kLast);
    ADD_FAILURE() << "accepted";
  } catch (const platform::RuntimeError& e) {
    // Every refusal is an invalid property value, whether the day lies outside the range or the
    // text is no date.
    EXPECT_EQ(e.number(), platform::kInvalidPropertyValue);
  }
}

// Whole days count: an evening before the first day is refused however close it is, any time on
// the last day is kept, and a day past the last is refused.
INSTANTIATE_TEST_SUITE_P(Rows, AcceptDateTable,
                         ::testing::Values(DateRow{"FirstDay", Variant::Date(kFirst), kFirst},
                                           DateRow{"LastDayLateInTheDay", Variant::Date(kLast + 0.75), kLast + 0.75},
                                           DateRow{"DayBeforeTheFirst", Variant::Date(kFirst - 1), std::nullopt},
                                           DateRow{"EveningBeforeTheFirst", Variant::Date(kFirst - 0.25), std::nullopt},
                                           DateRow{"DayAfterTheLast", Variant::Date(kLast + 1), std::nullopt},
                                           DateRow{"TextInIsoForm", Variant::String(u"2024-03-15"),
                                                   platform::DateSerial(2024, 3, 15)},
                                           DateRow{"TextThatIsNoDate", Variant::String(u"soon"), std::nullopt}),
                         [](const auto& p) { return std::string(p.param.name); });

// Before 1899-12-30 a serial's time of day counts away from zero: -1.25 is 1899-12-29 06:00.
// Noon on the first day of a range there is inside it.
TEST(AcceptDate, TimeOfDayBeforeTheEpochStaysOnItsDay) {
  // A range starting far before the epoch, where serials are negative.
  const double first = platform::DateSerial(1601, 1, 1);
  // Numerically below first, yet noon on the first day, since the fraction counts away from zero;
  // a plain comparison with first would refuse it.
  const Variant noon = Variant::Date(first - 0.5);
  // Accepted unchanged, time of day included.
  EXPECT_EQ(AcceptDate(noon, platform::Locale::Default(), first, platform::DateSerial(9999, 12, 31)), first - 0.5);
}

}  // namespace
}  // namespace host
