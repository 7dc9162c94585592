// What the edit field needs of the reference host: the date picker, the focus model and the
// simulated user, checked on a field's constituents.
#include "field/tests/fixture.h"
#include "host/memory/focus.h"
#include "platform/error.h"

namespace field::testing {
namespace {

// One row of the picker's Value table: the value let, the error it raises and the date the picker
// holds afterwards.
struct ValueCase {
  const char* name;
  Variant value;
  std::int32_t error;  // 0 when accepted
  double expected;     // the picker's date afterwards
};
// Gives each row's name to gtest's printer.
void PrintTo(const ValueCase& row, std::ostream* os) { *os << row.name; }

class PickerValue : public FieldTest, public ::testing::WithParamInterface<ValueCase> {};

// The short date pattern is set to d/M/yyyy so the LocaleText row's "29/2/2020" parses; a refused
// let must leave both the stored value and the value read back through Get at the date held before
// the let.
TEST_P(PickerValue, AcceptsDatesInItsRangeOnly) {
  const auto& c = GetParam();
  host.locale.shortDatePattern = u"d/M/yyyy";
  try {
    dtp().Let("Value", c.value);
    EXPECT_EQ(c.error, 0);
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), c.error);
  }
  EXPECT_EQ(dtp().value, c.expected);
  EXPECT_EQ(dtp().Get("Value"), Variant::Date(c.expected));
}

// The picker's date before any let; refused rows expect it unchanged, and a field in any nonzero
// data type shows it as "2012-09-06".
double DesignDate() { return platform::DateSerial(2012, 9, 6); }

// The accepted range runs from 1601-01-01 through 9999-12-31 inclusive; a day just before it, 29
// February of the non-leap 2021, free text, an empty string and a Boolean each raise 380 and keep
// DesignDate.
INSTANTIATE_TEST_SUITE_P(
    Table, PickerValue,
    ::testing::Values(ValueCase{"IsoText", Variant::String(u"2020-02-29"), 0, platform::DateSerial(2020, 2, 29)},
                      ValueCase{"LocaleText", Variant::String(u"29/2/2020"), 0, platform::DateSerial(2020, 2, 29)},
                      ValueCase{"FirstDay", Variant::String(u"1601-01-01"), 0, platform::DateSerial(1601, 1, 1)},
                      ValueCase{"LastDay", Variant::String(u"9999-12-31"), 0, platform::DateSerial(9999, 12, 31)},
                      ValueCase{"DateValue", Variant::Date(platform::DateSerial(2000, 1, 1)), 0,
                                platform::DateSerial(2000, 1, 1)},
                      ValueCase{"DayBeforeTheRange", Variant::String(u"1600-12-31"), 380, DesignDate()},
                      ValueCase{"NoSuchDay", Variant::String(u"2021-02-29"), 380, DesignDate()},
                      ValueCase{"NotADate", Variant::String(u"tomorrow"), 380, DesignDate()},
                      ValueCase{"Empty", Variant::String(u""), 380, DesignDate()},
                      ValueCase{"Boolean", Variant::Boolean(true), 380, DesignDate()}),
    test_support::RowName());

// The font object was made before the separator became ',', so "10.5" written with '.' still
// parses; "large" throws and the size stays at 10.5.
TEST_F(FieldTest, PickerFontTakesAWholeNumberOrANumberText) {
  host.locale.decimalSeparator = u',';
  auto font = dtp().Get("Font").AsObject();
  font->Let("Size", Variant::Long(16));
  EXPECT_EQ(dtp().font->desc().size, 16);
  // The font was made with the locale of its day; the default separator is '.'.
  font->Let("Size", Variant::String(u"10.5"));
  EXPECT_EQ(dtp().font->desc().size, 10.5f);
  EXPECT_THROW(font->Let("Size", Variant::String(u"large")), platform::RuntimeError);
  EXPECT_EQ(dtp().font->desc().size, 10.5f);
}

// Move given only left and top places the picker at 100, 50 and keeps its width of 1935 and height
// of 285; reading CustomFormat throws.
TEST_F(FieldTest, PickerMoveKeepsItsSize) {
  const Variant to[] = {Variant::Single(100), Variant::Integer(50)};
  dtp().Call("Move", to);
  EXPECT_EQ((std::vector<float>{dtp().left, dtp().top, dtp().width, dtp().height}),
            (std::vector<float>{100, 50, 1935, 285}));
  EXPECT_THROW(dtp().Get("CustomFormat"), platform::RuntimeError);
}

struct HiddenCase {
  const char* name;
  std::function<void(FieldTest&)> setFocus;
};
void PrintTo(const HiddenCase& row, std::ostream* os) { *os << row.name; }

class HiddenFocus : public FieldTest, public ::testing::WithParamInterface<HiddenCase> {};

// Enter shows and focuses Txt first; with both editors then hidden, moving the focus to either one
// raises kInvalidCall, the focus stays on Txt and the host logs no action.
TEST_P(HiddenFocus, IsRefusedWithErrorFiveAndTheFocusStays) {
  user().Enter();  // the text box, shown by the field
  Txt().visible = false;
  dtp().visible = false;
  host.log.Clear();
  try {
    GetParam().setFocus(*this);
    FAIL() << "a hidden control took the focus";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kInvalidCall);
  }
  EXPECT_EQ(field->focus, "Txt");
  EXPECT_EQ(host.log.Only({Action::Host}), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Table, HiddenFocus,
                         ::testing::Values(HiddenCase{"TextBox", [](FieldTest& ft) { ft.Txt().SetFocus(); }},
                                           HiddenCase{"Picker", [](FieldTest& ft) { ft.dtp().Call("SetFocus", {}); }}),
                         test_support::RowName());

// With Txt already visible, entering logs no "Focus UserControl" step, so the control's own
// GotFocus does not run; a second Enter from inside adds no second focus.
TEST_F(FieldTest, FocusArrivingAtAVisibleEditorSkipsTheControlsGotFocus) {
  Txt().visible = true;
  user().Enter();
  EXPECT_EQ(Actions(), (Lines{"User: enter the control", "Focus Txt"}));
  user().Enter();  // already inside
  EXPECT_EQ(host.log.Count("Focus Txt"), 1u);
}

// The click already put the focus on Txt, so SetFocus logs only the call and delivers no focus
// event.
TEST_F(FieldTest, FocusMovedToWhereItIsDeliversNothing) {
  user().Click("Lb");
  host.log.Clear();
  Txt().SetFocus();
  EXPECT_EQ(Actions(), (Lines{"Txt.SetFocus"}));
}

struct Misuse {
  const char* name;
  std::function<void(host::memory::User&)> act;
};
void PrintTo(const Misuse& row, std::ostream* os) { *os << row.name; }

class ImpossibleInput : public FieldTest, public ::testing::WithParamInterface<Misuse> {};

// Each misuse raises kInvalidCall before anything is logged, and the text box's text stays empty.
TEST_P(ImpossibleInput, IsErrorFiveAndChangesNothing) {
  auto u = user();
  try {
    GetParam().act(u);
    FAIL();
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kInvalidCall);
  }
  EXPECT_EQ(host.log.All(), Lines{});
  EXPECT_EQ(Txt().text, u"");
}

INSTANTIATE_TEST_SUITE_P(Table, ImpossibleInput,
                         ::testing::Values(Misuse{"TypeWithTheFocusOutside", [](auto& u) { u.Type(u'a'); }},
                                           Misuse{"ClickTheHiddenTextBox", [](auto& u) { u.Click("Txt"); }},
                                           Misuse{"DoubleClickTheHiddenTextBox", [](auto& u) { u.DoubleClick("Txt"); }},
                                           Misuse{"PickWithoutThePicker", [](auto& u) { u.PickDate(2020, 1, 1); }},
                                           Misuse{"CloseACalendarNotOpen", [](auto& u) { u.CloseCalendar(); }},
                                           Misuse{"TypeADateWithoutThePicker",
                                                  [](auto& u) { u.TypeDate(u"2020-01-01"); }},
                                           Misuse{"ClickNothing", [](auto& u) { u.Click("Nothing"); }}),
                         test_support::RowName());

// With the picker open in date mode, a day before the range and the non-existent 2021-02-29 both
// throw and log nothing.
TEST_F(FieldTest, PickingADayOutsideTheRangeIsRefused) {
  f().DataType(1);
  user().Click("Lb");
  host.log.Clear();
  EXPECT_THROW(user().PickDate(1500, 1, 1), platform::RuntimeError);
  EXPECT_THROW(user().PickDate(2021, 2, 29), platform::RuntimeError);
  EXPECT_EQ(host.log.All(), Lines{});
}

// Backspace removes the last of "abc" and raises TextChange; carriage return raises only KeyPress
// and KeyUp, each KeyUp carrying the same code as its KeyPress, 8 and 13.
TEST_F(FieldTest, BackspaceDeletesAndOtherControlKeysInsertNothing) {
  user().Click("Lb");
  user().Type(u"abc");
  host.log.Clear();
  user().Type(u'\b');
  user().Type(u'\r');
  EXPECT_EQ(Txt().text, u"ab");
  EXPECT_EQ(Notices(), (Lines{"RaiseEvent KeyPress(8)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(8, 0)",
                              "RaiseEvent KeyPress(13)", "RaiseEvent KeyUp(13, 0)"}));
}

}  // namespace
}  // namespace field::testing
