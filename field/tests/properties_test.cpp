// The seven properties: the steps of each get and let, their change names, and where they stop.
#include "field/tests/fixture.h"
#include "platform/error.h"

namespace field::testing {
namespace {

// The state every row starts from: a caption and a text that differ, the picker at its design date.
void Prepare(FieldTest& ft) {
  // The caption and text are assigned on the memory constituents directly, so they leave nothing
  // in the host log.
  ft.Lb().caption = u"shown";
  ft.Txt().text = u"typed";
}

struct LetCase {
  const char* name;
  std::function<void(Fieldlet&)> let;
  Lines log;  // everything asked of the host, reads included
};
void PrintTo(const LetCase& row, std::ostream* os) { *os << row.name; }

class LetSteps : public FieldTest, public ::testing::WithParamInterface<LetCase> {};

// The whole log is compared, so an extra read, a missing step or a different order fails the row.
TEST_P(LetSteps, RunInOrderAndEndWithTheirChangeName) {
  Prepare(*this);
  GetParam().let(f());
  EXPECT_EQ(host.log.All(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LetSteps,
    ::testing::Values(
        LetCase{
            "Caption", [](Fieldlet& f) { f.Caption(u"新"); }, {"Lb.Caption = \"新\"", "PropertyChanged \"PCaption\""}},
        LetCase{"TextSendsTextNotItsSavedKey",
                [](Fieldlet& f) { f.Text(u"abc"); },
                {"Txt.Text = \"abc\"", "RaiseEvent TextChange()", "PropertyChanged \"Text\""}},
        LetCase{"SameTextRaisesNoTextChange",
                [](Fieldlet& f) { f.Text(u"typed"); },
                {"Txt.Text = \"typed\"", "PropertyChanged \"Text\""}},
        LetCase{"FontSizeTextBoxLabelThenPickerFont",
                [](Fieldlet& f) { f.FontSize(12); },
                {"Txt.FontSize = 12", "Lb.FontSize = 12", "dtpDate.Font -> <font>", "PropertyChanged \"PFontSize\""}},
        LetCase{"Locked",
                [](Fieldlet& f) { f.Locked(platform::kTrue); },
                {"Txt.Locked = True", "PropertyChanged \"PLocked\""}},
        LetCase{"BackColorTextBoxThenLabel",
                [](Fieldlet& f) { f.BackColor(0x0000FF); },
                {"Txt.BackColor = 255", "Lb.BackColor = 255", "PropertyChanged \"PBackColor\""}},
        LetCase{"DataTypeZeroEmptiesCaptionThenText",
                [](Fieldlet& f) { f.DataType(0); },
                {"Lb.Caption = \"\"", "Txt.Text = \"\"", "RaiseEvent TextChange()", "PropertyChanged \"PDataType\""}},
        LetCase{"DataTypeZeroTwiceStillEmptiesAndNotifies",
                [](Fieldlet& f) {
                  // The second DataType(0) sets the same empty values and still sends the change
                  // name. Only TextChange is skipped, because the text is already empty.
                  f.DataType(0);
                  f.DataType(0);
                },
                {"Lb.Caption = \"\"", "Txt.Text = \"\"", "RaiseEvent TextChange()", "PropertyChanged \"PDataType\"",
                 "Lb.Caption = \"\"", "Txt.Text = \"\"", "PropertyChanged \"PDataType\""}},
        LetCase{"DataTypeNonZeroWritesThePickerDateIntoTheLabel",
                [](Fieldlet& f) { f.DataType(5); },
                {"dtpDate.Value -> #2012-09-06#", "Lb.Caption = \"2012-09-06\"", "PropertyChanged \"PDataType\""}},
        LetCase{"SetDateHandsTheTextToThePickerOnly",
                [](Fieldlet& f) { f.setDate(u"2020-02-29"); },
                {"dtpDate.Value = \"2020-02-29\"", "PropertyChanged \"PDate\""}}),
    test_support::RowName());

struct GetCase {
  const char* name;
  std::function<void(FieldTest&)> prepare;
  const char* property;
  Variant expected;
};
void PrintTo(const GetCase& row, std::ostream* os) { *os << row.name; }

class Getters : public FieldTest, public ::testing::WithParamInterface<GetCase> {};

// Each property is read by name through the default interface, and the read must leave no action
// behind.
TEST_P(Getters, ReadTheirConstituentThroughTheDefaultInterface) {
  const auto& c = GetParam();
  c.prepare(*this);
  host.log.Clear();
  EXPECT_EQ(f().Get(c.property), c.expected);
  EXPECT_TRUE(Actions().empty());  // a get changes nothing
}

INSTANTIATE_TEST_SUITE_P(
    Table, Getters,
    ::testing::Values(
        GetCase{"Caption", [](FieldTest& ft) { ft.f().Caption(u"c"); }, "Caption", Variant::String(u"c")},
        GetCase{"Text", [](FieldTest& ft) { ft.f().Text(u"t"); }, "Text", Variant::String(u"t")},
        GetCase{"FontSizeAfterLet", [](FieldTest& ft) { ft.f().FontSize(12); }, "FontSize", Variant::Long(12)},
        GetCase{"FontSizeHalfDownToEven", [](FieldTest& ft) { ft.Txt().font.size = 10.5f; }, "FontSize",
                Variant::Long(10)},
        GetCase{"FontSizeHalfUpToEven", [](FieldTest& ft) { ft.Txt().font.size = 11.5f; }, "FontSize",
                Variant::Long(12)},
        GetCase{"LockedAfterLet", [](FieldTest& ft) { ft.f().Locked(platform::kTrue); }, "Locked",
                Variant::Boolean(true)},
        GetCase{"BackColorFromTheTextBox", [](FieldTest& ft) { ft.Txt().backColor = 0x123456; }, "BackColor",
                Variant::Long(0x123456)},
        GetCase{"DataTypeFiveStaysFive", [](FieldTest& ft) { ft.f().DataType(5); }, "DataType", Variant::Long(5)},
        GetCase{"DataTypeNegativeKept", [](FieldTest& ft) { ft.f().DataType(-1); }, "DataType", Variant::Long(-1)},
        GetCase{"SetDateDesignValue", [](FieldTest&) {}, "setDate", Variant::String(u"2012-09-06")},
        GetCase{"SetDateAfterLet", [](FieldTest& ft) { ft.f().setDate(u"1999-12-31"); }, "setDate",
                Variant::String(u"1999-12-31")}),
    test_support::RowName());

// One FontSize let reaches three fonts: the text box, the label and the picker's Font object.
TEST_F(FieldTest, FontSizeReachesTheLabelAndThePickerFont) {
  f().FontSize(14);
  EXPECT_EQ(Txt().font.size, 14);
  EXPECT_EQ(Lb().font.size, 14);
  EXPECT_EQ(dtp().font->desc().size, 14);
}

TEST_F(FieldTest, BackColorNeverReachesThePicker) {
  f().BackColor(0x00C0FFEE);
  EXPECT_EQ(Lb().backColor, 0x00C0FFEE);
  EXPECT_EQ(Txt().backColor, 0x00C0FFEE);
  // No dtpDate line may appear at all, not even a read.
  for (const auto& line : host.log.All()) EXPECT_EQ(line.find("dtpDate"), std::string::npos) << line;
}

// setDate changes only the picker, so the caption stays empty. A later non-zero DataType copies
// the date into the caption but leaves the text alone.
TEST_F(FieldTest, SetDateReachesTheLabelOnlyWithTheNextNonZeroDataType) {
  f().setDate(u"2021-07-04");
  EXPECT_EQ(f().setDate(), u"2021-07-04");
  EXPECT_EQ(f().Caption(), u"");
  f().Text(u"kept");
  f().DataType(3);
  EXPECT_EQ(f().Caption(), u"2021-07-04");
  EXPECT_EQ(f().Text(), u"kept");  // a date type leaves the text alone
  EXPECT_EQ(f().DataType(), 3);
}

// The date crosses the surface as the host's date text, which the picker takes back.
struct LocaleCase {
  const char* name;
  std::u16string shortDate;
  const char16_t* shown;  // the design date, 6 September 2012
};
void PrintTo(const LocaleCase& row, std::ostream* os) { *os << row.name; }

class DateText : public ::testing::TestWithParam<LocaleCase> {};

// The host's short date pattern decides how setDate formats the date, and DataType copies that
// same text into the caption. ISO input is accepted under every pattern. Feeding setDate's own
// output back in must parse in each locale.
TEST_P(DateText, FollowsTheLocaleAndRoundTrips) {
  host::memory::MemoryHost host;
  host.locale.shortDatePattern = GetParam().shortDate;
  host::memory::ControlInstance field(host, std::make_shared<Fieldlet>());
  field.Initialize();
  auto& f = field.As<Fieldlet>();
  EXPECT_EQ(f.setDate(), GetParam().shown);
  f.DataType(1);
  EXPECT_EQ(f.Caption(), GetParam().shown);
  f.setDate(u"2001-02-03");
  f.setDate(f.setDate());
  f.setDate(u"2012-09-06");
  EXPECT_EQ(f.setDate(), GetParam().shown);
}

// The DayFirst row shows 6 September 2012 as "6/9/2012".
INSTANTIATE_TEST_SUITE_P(Table, DateText,
                         ::testing::Values(LocaleCase{"Iso", u"yyyy-MM-dd", u"2012-09-06"},
                                           LocaleCase{"DayFirst", u"d/M/yyyy", u"6/9/2012"},
                                           LocaleCase{"Chinese", u"yyyy/M/d", u"2012/9/6"}),
                         test_support::RowName());

struct FailCase {
  const char* name;
  const char* member;  // made to fail with error 7; "" for none
  Access access;
  std::function<void(Fieldlet&)> let;
  std::int32_t error;
  std::function<void(FieldTest&)> check;  // what stays done and what does not happen
};
void PrintTo(const FailCase& row, std::ostream* os) { *os << row.name; }

class LetFailure : public FieldTest, public ::testing::WithParamInterface<FailCase> {};

// However a let fails, it sends no change name. check confirms which steps stayed done.
TEST_P(LetFailure, StopsAtTheFailingStepWithoutAChangeName) {
  const auto& c = GetParam();
  Prepare(*this);
  if (*c.member) host.Fail(c.member, 7, c.access);
  try {
    c.let(f());
    FAIL() << "the let should fail";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), c.error);
  }
  EXPECT_EQ(host.log.Only({Action::PropertyChanged}), Lines{});
  c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LetFailure,
    ::testing::Values(
        FailCase{"Caption", "Lb.Caption", Access::Set, [](Fieldlet& f) { f.Caption(u"x"); }, 7,
                 [](FieldTest& ft) { EXPECT_EQ(ft.Lb().caption, u"shown"); }},
        FailCase{"Text", "Txt.Text", Access::Set, [](Fieldlet& f) { f.Text(u"x"); }, 7,
                 [](FieldTest& ft) { EXPECT_EQ(ft.Notices(), Lines{}); }},
        FailCase{"FontSizeRejectedByTheTextBoxChangesNothing", "Txt.FontSize", Access::Set,
                 [](Fieldlet& f) { f.FontSize(12); }, 7,
                 [](FieldTest& ft) {
                   EXPECT_EQ(ft.Lb().font.size, 9);
                   EXPECT_EQ(ft.dtp().font->desc().size, 9);
                 }},
        FailCase{"FontSizeRejectedByThePickerFontOnly", "", Access::Any, [](Fieldlet& f) { f.FontSize(5000); },
                 platform::kInvalidPropertyValue,
                 [](FieldTest& ft) {
                   EXPECT_EQ(ft.Txt().font.size, 5000);
                   EXPECT_EQ(ft.Lb().font.size, 5000);
                   EXPECT_EQ(ft.dtp().font->desc().size, 9);
                 }},
        FailCase{"FontSizeWithoutPickerFont", "dtpDate.Font", Access::Get, [](Fieldlet& f) { f.FontSize(12); }, 7,
                 [](FieldTest& ft) { EXPECT_EQ(ft.Lb().font.size, 12); }},
        FailCase{"Locked", "Txt.Locked", Access::Set, [](Fieldlet& f) { f.Locked(platform::kTrue); }, 7,
                 [](FieldTest& ft) { EXPECT_EQ(ft.Txt().locked, 0); }},
        FailCase{"BackColorAtTheLabel", "Lb.BackColor", Access::Set, [](Fieldlet& f) { f.BackColor(255); }, 7,
                 [](FieldTest& ft) {
                   EXPECT_EQ(ft.Txt().backColor, 255);
                   EXPECT_EQ(ft.Lb().backColor, 0x00FFFFFF);
                 }},
        FailCase{"DataTypeKeepsTheNewTypeWhenThePickerFails", "dtpDate.Value", Access::Get,
                 [](Fieldlet& f) { f.DataType(4); }, 7,
                 [](FieldTest& ft) {
                   EXPECT_EQ(ft.f().DataType(), 4);
                   EXPECT_EQ(ft.Lb().caption, u"shown");
                 }},
        FailCase{"DataTypeZeroStopsAtTheCaption", "Lb.Caption", Access::Set, [](Fieldlet& f) { f.DataType(0); }, 7,
                 [](FieldTest& ft) { EXPECT_EQ(ft.Txt().text, u"typed"); }},
        FailCase{"SetDateNotADate", "", Access::Any, [](Fieldlet& f) { f.setDate(u"someday"); },
                 platform::kInvalidPropertyValue, [](FieldTest& ft) { EXPECT_EQ(ft.f().setDate(), u"2012-09-06"); }},
        FailCase{"SetDateBeforeTheRange", "", Access::Any, [](Fieldlet& f) { f.setDate(u"1600-12-31"); },
                 platform::kInvalidPropertyValue, [](FieldTest& ft) { EXPECT_EQ(ft.f().setDate(), u"2012-09-06"); }},
        FailCase{"SetDateNoSuchDay", "", Access::Any, [](Fieldlet& f) { f.setDate(u"2021-02-29"); },
                 platform::kInvalidPropertyValue, [](FieldTest& ft) { EXPECT_EQ(ft.f().setDate(), u"2012-09-06"); }}),
    test_support::RowName());

// 3e9 is beyond the largest 32-bit Long, 2147483647, so the FontSize getter overflows instead of
// truncating.
TEST_F(FieldTest, FontSizeBeyondThirtyTwoBitsOverflows) {
  Txt().font.size = 3e9f;
  try {
    f().FontSize();
    FAIL() << "the get should overflow";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kOverflow);
  }
}

TEST_F(FieldTest, DefaultInterfaceConvertsLetsAndRefusesWhatItCannot) {
  // Lets by name convert their argument: the string "11" becomes font size 11 and "True" becomes
  // kTrue.
  f().Let("FontSize", Variant::String(u"11"));
  EXPECT_EQ(Txt().font.size, 11);
  f().Let("locked", Variant::String(u"True"));  // names are case-insensitive
  EXPECT_EQ(Txt().locked, platform::kTrue);
  host.log.Clear();
  // "date" cannot convert to DataType's integer, so the let fails before any step runs and the
  // type stays 0.
  EXPECT_THROW(f().Let("DataType", Variant::String(u"date")), platform::RuntimeError);
  EXPECT_EQ(f().DataType(), 0);
  EXPECT_TRUE(Actions().empty());

  const Variant two[] = {Variant::Long(1), Variant::Long(2)};
  try {
    // 0x68030001 is DataType's id; a property let with two arguments is refused with kInvalidCall.
    f().Invoke(0x68030001, platform::InvokeKind::PropertyLet, two);
    FAIL();
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kInvalidCall);
  }
  try {
    // 0x68030007 is one past Caption's id, 0x68030006, the highest listed, so the get reports
    // kNotSupported.
    f().Invoke(0x68030007, platform::InvokeKind::PropertyGet, {});
    FAIL();
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kNotSupported);
  }
}

}  // namespace
}  // namespace field::testing
