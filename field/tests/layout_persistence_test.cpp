// Initialization, the resize rule, the design-time data, saving and loading, and the library.
#include <algorithm>

#include "field/art/art.h"
#include "field/tests/fixture.h"
#include "host/font.h"
#include "platform/error.h"
#include "platform/library.h"

namespace field::testing {
namespace {

using host::memory::MemoryPropertyBag;

// The expected log shows the order Initialize keeps. It clears the design picture and moves the
// three constituents, with Lb 30 down. Then it sizes the control from Txt, and sizes Lb and Line1
// from Txt too. Txt's width or height is read again before every assignment rather than kept, so
// with the design size 1890 x 285 each read yields the same value. The underline ends at
// (0,285)-(1890,285).
TEST(FieldCreation, InitializeArrangesFromTheDesignSizesStepByStep) {
  host::memory::MemoryHost host;
  host::memory::ControlInstance field(host, std::make_shared<Fieldlet>());
  EXPECT_FALSE(field.picture.empty());  // the design-time icon, until Initialize
  field.Initialize();
  EXPECT_EQ(host.log.All(), (Lines{"Initialize",
                                   "UserControl.Picture = Nothing",
                                   "Txt.Move 0, 0",
                                   "Lb.Move 0, 30",
                                   "dtpDate.Move 0, 0",
                                   "Txt.Width -> 1890",
                                   "UserControl.Width = 1890",
                                   "Txt.Height -> 285",
                                   "UserControl.Height = 285",
                                   "Txt.Width -> 1890",
                                   "Lb.Width = 1890",
                                   "Txt.Height -> 285",
                                   "Lb.Height = 285",
                                   "Line1.X1 = 0",
                                   "Txt.Width -> 1890",
                                   "Line1.X2 = 1890",
                                   "Txt.Height -> 285",
                                   "Line1.Y1 = 285",
                                   "Txt.Height -> 285",
                                   "Line1.Y2 = 285"}));
  EXPECT_TRUE(field.picture.empty());
  // The two arguments the picker's Move received are checked by type: a Single left and an Integer
  // top. Only left and top are passed, so the picker keeps its design width and height.
  const auto& moved = field.object("dtpDate").lastMoveArgs;
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].type(), platform::VarType::Single);
  EXPECT_EQ(moved[1].type(), platform::VarType::Integer);
  const auto& lb = field.label("Lb");
  // Lb ends at top 30 with Txt's full size, so it reaches 30 below the control's bottom edge.
  EXPECT_EQ((std::vector<float>{lb.left, lb.top, lb.width, lb.height}), (std::vector<float>{0, 30, 1890, 285}));
  const auto& picker = field.object("dtpDate");
  EXPECT_EQ((std::vector<float>{picker.left, picker.top, picker.width, picker.height}),
            (std::vector<float>{0, 0, 1935, 285}));
  const auto& line = field.line("Line1");
  EXPECT_EQ((std::vector<float>{line.x1, line.y1, line.x2, line.y2}), (std::vector<float>{0, 285, 1890, 285}));
  // The extent follows the UserControl.Width and UserControl.Height assignments in the log above.
  EXPECT_EQ(field.extentWidth, 1890);
  EXPECT_EQ(field.extentHeight, 285);
}

// dtpDate.Move is the third step, so the two earlier moves stay done. Everything after it is
// skipped, and the error propagates out of Initialize as a RuntimeError.
TEST(FieldCreation, AFailingStepEndsInitializeThere) {
  host::memory::MemoryHost host;
  host::memory::ControlInstance field(host, std::make_shared<Fieldlet>());
  host.Fail("dtpDate.Move", 7);
  EXPECT_THROW(field.Initialize(), platform::RuntimeError);
  EXPECT_EQ(field.label("Lb").top, 30);
  // 3585 is the design width, so the control was never resized.
  EXPECT_EQ(field.extentWidth, 3585);  // not reached
  // -30 is Line1's design X1, which the failed Initialize never reached.
  EXPECT_EQ(field.line("Line1").x1, -30);
}

// A row of the resize table: the size passed to Resize and the Y that both ends of Line1 should
// get. The rows show the rule underline = height - 15; for example, 400 gives 385, 15 gives 0, 10
// gives -5, 0 gives -15 and 300.25 gives 285.25.
struct SizeCase {
  const char* name;
  float w, h;
  float underline;
};
// Gives each parameterised case its row name in test output. The same pattern is used for the
// other row structs below.
void PrintTo(const SizeCase& row, std::ostream* os) { *os << row.name; }

class ResizeRule : public FieldTest, public ::testing::WithParamInterface<SizeCase> {};

// Resize fills the control with Txt. It gives Lb the same size at top 30, and draws Line1 across
// the full width at the underline. Resize never moves or sizes the picker, which keeps 1935 x 285
// even when the control is narrower, as in the 1000 row.
TEST_P(ResizeRule, FillsWithTheEditorAndTheLabelAndMovesNothing) {
  const auto& c = GetParam();
  field->Resize(c.w, c.h);
  EXPECT_EQ((std::vector<float>{Txt().left, Txt().top, Txt().width, Txt().height}),
            (std::vector<float>{0, 0, c.w, c.h}));
  EXPECT_EQ((std::vector<float>{Lb().left, Lb().top, Lb().width, Lb().height}), (std::vector<float>{0, 30, c.w, c.h}));
  EXPECT_EQ((std::vector<float>{Line1().x1, Line1().y1, Line1().x2, Line1().y2}),
            (std::vector<float>{0, c.underline, c.w, c.underline}));
  EXPECT_EQ((std::vector<float>{dtp().left, dtp().top, dtp().width, dtp().height}),
            (std::vector<float>{0, 0, 1935, 285}));
}

INSTANTIATE_TEST_SUITE_P(Table, ResizeRule,
                         ::testing::Values(SizeCase{"Wide", 3000, 400, 385},
                                           SizeCase{"NarrowerThanThePicker", 1000, 285, 270},
                                           SizeCase{"FifteenHighPutsTheLineAtTheTop", 2000, 15, 0},
                                           SizeCase{"LowerPutsItAbove", 2000, 10, -5}, SizeCase{"Zero", 0, 0, -15},
                                           SizeCase{"Fractional", 1234.5f, 300.25f, 285.25f}),
                         test_support::RowName());

// Txt takes its size from the control, height first. Lb and Line1.X2 then copy it back from Txt.
// Y1 and Y2 each read the control's height again and subtract 15, so 500 gives 485. Line1.X1 is
// not touched by Resize at all.
TEST_F(FieldTest, ResizeReadsTheSizesAtEachStep) {
  field->Resize(2500, 500);
  EXPECT_EQ(host.log.All(),
            (Lines{"Resize 2500 x 500", "UserControl.Height -> 500", "Txt.Height = 500", "UserControl.Width -> 2500",
                   "Txt.Width = 2500", "Txt.Width -> 2500", "Lb.Width = 2500", "Txt.Height -> 500", "Lb.Height = 500",
                   "Txt.Width -> 2500", "Line1.X2 = 2500", "UserControl.Height -> 500", "Line1.Y1 = 485",
                   "UserControl.Height -> 500", "Line1.Y2 = 485"}));
}

// Setting Line1.Y1 fails after X2 was already written. Resize leaves that partial state rather
// than undoing it, and never reaches Y2.
TEST_F(FieldTest, ResizeStopsAtTheFirstFailure) {
  host.Fail("Line1.Y1", 7, Access::Set);
  EXPECT_THROW(field->Resize(2500, 500), platform::RuntimeError);
  EXPECT_EQ(Line1().x2, 2500);
  // 385 is 400 - 15, the underline for a height of 400.
  EXPECT_EQ(Line1().y2, 385);  // as the last good resize left it
}

// An infinite negative height passes through the float assignments. It only fails when height - 15
// is stored into Line1.Y1, which reports kOverflow.
TEST_F(FieldTest, AnUnderlineBeyondSinglePrecisionOverflows) {
  try {
    field->Resize(100, -std::numeric_limits<float>::infinity());
    FAIL();
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kOverflow);
  }
  // X2 was written before the failing step and keeps the new width; Y1 keeps its previous value.
  EXPECT_EQ(Line1().x2, 100);
  EXPECT_EQ(Line1().y1, 385);
}

// The design record gives the control's size, colour, picture and the constituents in paint order.
// The fresh instance below is not initialised, so each constituent still shows its design
// settings. Tab order (Txt 0, Lb 1, dtpDate 2) differs from paint order.
TEST(FieldDesign, ConstituentsAndTheirSettings) {
  const host::ControlDesign& d = FieldletDesign();
  EXPECT_EQ(d.width, 3585);
  EXPECT_EQ(d.height, 780);
  EXPECT_EQ(static_cast<std::uint32_t>(d.backColor), 0x80000005u);
  auto icon = art::Icon();
  // The design picture must match art::Icon byte for byte, length included.
  EXPECT_TRUE(std::equal(icon.begin(), icon.end(), d.picture.bytes().begin(), d.picture.bytes().end()));
  Lines order;
  for (const auto& c : d.constituents) order.push_back(c.name);
  EXPECT_EQ(order, (Lines{"Lb", "Line1", "Txt", "dtpDate"}));  // paint order, bottom first

  host::memory::MemoryHost host;
  host::memory::ControlInstance field(host, std::make_shared<Fieldlet>());
  const auto& txt = field.textBox("Txt");
  EXPECT_EQ((std::vector<float>{txt.left, txt.top, txt.width, txt.height}), (std::vector<float>{0, 0, 1890, 285}));
  // Txt starts hidden; only Lb and Line1 are visible until something shows the editor.
  EXPECT_FALSE(txt.visible);
  EXPECT_EQ(txt.text, u"");
  EXPECT_EQ(txt.tabIndex, 0);
  const auto& lb = field.label("Lb");
  EXPECT_EQ((std::vector<float>{lb.left, lb.top, lb.width, lb.height}), (std::vector<float>{0, 30, 2085, 240}));
  EXPECT_EQ(lb.backColor, 0x00FFFFFF);
  EXPECT_EQ(lb.backStyle, 1);
  EXPECT_EQ(lb.caption, u"");
  EXPECT_TRUE(lb.visible);
  EXPECT_EQ(lb.tabIndex, 1);
  EXPECT_EQ(lb.font, (host::FontDesc{u"宋体", 9.0f, 400, 134}));
  const auto& line = field.line("Line1");
  // The design underline starts 30 left of the control's edge. Only Initialize moves it to 0.
  EXPECT_EQ((std::vector<float>{line.x1, line.y1, line.x2, line.y2}), (std::vector<float>{-30, 270, 1860, 270}));
  auto& picker = dynamic_cast<host::memory::MemoryDatePicker&>(field.object("dtpDate"));
  EXPECT_EQ(picker.progId, "MSComCtl2.DTPicker");
  EXPECT_EQ((std::vector<float>{picker.left, picker.top, picker.width, picker.height}),
            (std::vector<float>{60, 120, 1935, 285}));
  EXPECT_FALSE(picker.visible);
  EXPECT_EQ(picker.tabIndex, 2);
  // The design date, 2012-09-06, is what every later test sees as the picker's starting value.
  EXPECT_EQ(picker.value, platform::DateSerial(2012, 9, 6));
  EXPECT_EQ(picker.minDate, platform::DateSerial(1601, 1, 1));
  EXPECT_EQ(picker.maxDate, platform::DateSerial(9999, 12, 31));
}

// ---- Saving ----

TEST_F(FieldTest, SaveWritesSevenEntriesInOrderFromWhereTheyLive) {
  // The caption "c" is overwritten at DataType(5). A non-zero data type copies the picker's date,
  // still 2012-09-06 there, into the label. So PCaption saves the date, while the later setDate
  // only reaches the picker.
  f().Caption(u"c");
  f().Text(u"t");
  // The size is set on the text box directly, so the saved PFontSize keeps 10.5. The FontSize
  // getter would round it to 10.
  Txt().font.size = 10.5f;
  f().Locked(platform::kTrue);
  // 0x00112233 is 1122867 in decimal, the value the bag log shows.
  f().BackColor(0x00112233);
  f().DataType(5);
  f().setDate(u"2020-02-29");
  MemoryPropertyBag bag(&host.log);
  // The log is cleared after the bag is built, so only the save itself is compared.
  host.log.Clear();
  field->WriteProperties(bag);
  // The seven keys are written in a fixed order: caption, text, font size, locked, back colour,
  // data type and date.
  EXPECT_EQ(host.log.Only({Action::Bag}),
            (Lines{"WriteProperty \"PCaption\" = \"2012-09-06\"", "WriteProperty \"PText\" = \"t\"",
                   "WriteProperty \"PFontSize\" = 10.5", "WriteProperty \"PLocked\" = True",
                   "WriteProperty \"PBackColor\" = 1122867", "WriteProperty \"PDataType\" = 5",
                   "WriteProperty \"PDate\" = #2020-02-29#"}));
  // The font size is stored as a Single, not as the Long the FontSize property returns.
  EXPECT_EQ(bag.entries().at("PFontSize"), Variant::Single(10.5f));
  // setDate's text is stored as a Date variant, not as the string that was passed in.
  EXPECT_EQ(bag.entries().at("PDate"), Variant::Date(platform::DateSerial(2020, 2, 29)));
  // The full action list holds only WriteProperties and the seven writes, so saving sets no
  // constituent and raises no event.
  EXPECT_EQ(Actions(), (Lines{"WriteProperties", "WriteProperty \"PCaption\" = \"2012-09-06\"",
                              "WriteProperty \"PText\" = \"t\"", "WriteProperty \"PFontSize\" = 10.5",
                              "WriteProperty \"PLocked\" = True", "WriteProperty \"PBackColor\" = 1122867",
                              "WriteProperty \"PDataType\" = 5", "WriteProperty \"PDate\" = #2020-02-29#"}));
}

TEST_F(FieldTest, SavePassesOverAFontSizeItCannotRead) {
  // Reading Txt's font size fails, and separately the bag refuses the PText write. Save skips both
  // entries and keeps going instead of throwing.
  host.Fail("Txt.FontSize", 7, Access::Get);
  MemoryPropertyBag bag;
  bag.FailWrite("PText", 7);
  f().Caption(u"c");
  EXPECT_NO_THROW(field->WriteProperties(bag));
  Lines keys;
  // The bag's entries come back ordered by key, which is why the expected list is alphabetical.
  for (const auto& [key, value] : bag.entries()) keys.push_back(key);
  // PText refused by the bag, PFontSize unreadable; the default-valued ones are stored too
  // because their types differ from the defaults'.
  EXPECT_EQ(keys, (Lines{"PBackColor", "PCaption", "PDataType", "PDate"}));
}

// Written with today as its default, a date chosen on the day of saving was not stored, and a
// load on a later day showed that later day.
TEST_F(FieldTest, ADateChosenOnTheDayOfSavingComesBackOnALaterDay) {
  f().setDate(u"2024-03-15");  // today
  MemoryPropertyBag bag;
  field->WriteProperties(bag);
  // The reload below only means something if the date was actually written, so this stops the test
  // early otherwise.
  ASSERT_TRUE(bag.Has("PDate"));

  // The new instance's own "today" is a day later, so restoring the saved day proves PDate came
  // from the bag.
  host.clock = [] { return Today() + 1; };
  host::memory::ControlInstance later(host, std::make_shared<Fieldlet>());
  later.Initialize();
  later.ReadProperties(bag);
  EXPECT_EQ(later.As<Fieldlet>().setDate(), u"2024-03-15");
}

// ---- Loading ----

TEST_F(FieldTest, LoadingAnEmptyBagGivesTheDefaultsAndTodayWithoutChangeNames) {
  // Non-default values are set first, so the load visibly resets each of them.
  f().Caption(u"old");
  f().Text(u"old");
  f().DataType(3);
  MemoryPropertyBag bag(&host.log);
  host.log.Clear();
  field->ReadProperties(bag);
  // All seven keys are read before any constituent changes. The defaults are then applied: an
  // empty caption and text, font size 9, unlocked, back colour 16777215 (0x00FFFFFF) and the
  // fixture's today. TextChange is raised because the text goes from "old" to "". No
  // PropertyChanged names appear, and the stored data type is not pushed to any constituent.
  EXPECT_EQ(Actions(),
            (Lines{"ReadProperties", "ReadProperty \"PCaption\"", "ReadProperty \"PText\"",
                   "ReadProperty \"PFontSize\"", "ReadProperty \"PLocked\"", "ReadProperty \"PBackColor\"",
                   "ReadProperty \"PDataType\"", "ReadProperty \"PDate\"", "Lb.Caption = \"\"", "Lb.FontSize = 9",
                   "Lb.BackColor = 16777215", "Txt.Text = \"\"", "RaiseEvent TextChange()", "Txt.FontSize = 9",
                   "Txt.Locked = False", "Txt.BackColor = 16777215", "dtpDate.Value = \"2024-03-15\""}));
  // The data type goes back to 0 even though the bag had no PDataType.
  EXPECT_EQ(f().DataType(), 0);
  EXPECT_EQ(dtp().font->desc().size, 9);
  EXPECT_EQ(dtp().value, Today());
  // Loading does not change which constituents are visible.
  EXPECT_FALSE(Txt().visible);
  EXPECT_FALSE(dtp().visible);
}

// A load row: fill puts entries into the bag and check inspects the control after loading.
struct LoadCase {
  const char* name;
  std::function<void(MemoryPropertyBag&)> fill;
  std::function<void(FieldTest&)> check;
};
void PrintTo(const LoadCase& row, std::ostream* os) { *os << row.name; }

class Load : public FieldTest, public ::testing::WithParamInterface<LoadCase> {};

// Whatever the bag holds, loading sends no PropertyChanged names.
TEST_P(Load, PutsTheSavedValuesStraightIntoTheConstituents) {
  MemoryPropertyBag bag;
  GetParam().fill(bag);
  host.log.Clear();
  field->ReadProperties(bag);
  EXPECT_EQ(host.log.Only({Action::PropertyChanged}), Lines{});
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Load,
    ::testing::Values(LoadCase{"TextModeCaptionAndTextDiffer",
                               [](auto& b) {
                                 b.Put("PCaption", Variant::String(u"标签"));
                                 b.Put("PText", Variant::String(u"文本"));
                               },
                               [](FieldTest& ft) {
                                 EXPECT_EQ(ft.f().Caption(), u"标签");
                                 EXPECT_EQ(ft.f().Text(), u"文本");
                                 // A data type of 0 loaded from defaults does not empty the
                                 // caption and text just loaded.
                                 EXPECT_FALSE(ft.Txt().visible);
                               }},
                      LoadCase{"HalfPointFontSize", [](auto& b) { b.Put("PFontSize", Variant::Single(10.5f)); },
                               [](FieldTest& ft) {
                                 // Half sizes reach all three fonts unrounded.
                                 EXPECT_EQ(ft.Txt().font.size, 10.5f);
                                 EXPECT_EQ(ft.Lb().font.size, 10.5f);
                                 EXPECT_EQ(ft.dtp().font->desc().size, 10.5f);
                               }},
                      LoadCase{"LockedOpensNothing", [](auto& b) { b.Put("PLocked", Variant::Boolean(true)); },
                               [](FieldTest& ft) {
                                 // With Locked loaded, a click on the label neither shows the
                                 // editor nor moves focus.
                                 ft.user().Click("Lb");
                                 EXPECT_FALSE(ft.Txt().visible);
                                 EXPECT_EQ(ft.field->focus, "");
                               }},
                      LoadCase{"DataTypeFiveWithoutItsSideEffects",
                               [](auto& b) {
                                 b.Put("PDataType", Variant::Long(5));
                                 b.Put("PCaption", Variant::String(u"cap"));
                               },
                               [](FieldTest& ft) {
                                 // The loaded data type does not copy the picker's date over the
                                 // loaded caption, unlike the DataType let.
                                 EXPECT_EQ(ft.f().DataType(), 5);
                                 EXPECT_EQ(ft.f().Caption(), u"cap");
                               }},
                      LoadCase{"BackColorToLabelAndTextBox",
                               [](auto& b) { b.Put("PBackColor", Variant::Long(0xABCDEF)); },
                               [](FieldTest& ft) {
                                 EXPECT_EQ(ft.Lb().backColor, 0xABCDEF);
                                 EXPECT_EQ(ft.Txt().backColor, 0xABCDEF);
                               }},
                      LoadCase{"SavedDateIsRestored",
                               [](auto& b) {
                                 b.Put("PDate", Variant::Date(platform::DateSerial(2001, 10, 20)));
                                 b.Put("PCaption", Variant::String(u"2001-10-20"));
                                 b.Put("PDataType", Variant::Long(1));
                               },
                               [](FieldTest& ft) {
                                 EXPECT_EQ(ft.f().setDate(), u"2001-10-20");
                                 EXPECT_EQ(ft.f().Caption(), u"2001-10-20");
                               }},
                      LoadCase{"SavedDateAsText", [](auto& b) { b.Put("PDate", Variant::String(u"1999-01-31")); },
                               [](FieldTest& ft) { EXPECT_EQ(ft.f().setDate(), u"1999-01-31"); }},
                      LoadCase{"NoSavedDateGivesToday", [](auto&) {},
                               [](FieldTest& ft) { EXPECT_EQ(ft.f().setDate(), u"2024-03-15"); }}),
    test_support::RowName());

// A failing load row: the error number expected and the data type left afterwards. Keys are read
// in save order. So failures at PLocked, PText or PBackColor come before PDataType is stored and
// keep 3. A failing PDate comes after the default 0 was stored.
struct BadLoad {
  const char* name;
  std::function<void(MemoryPropertyBag&)> fill;
  std::int32_t error;
  std::int32_t dataType;  // after the failed load; it was 3
};
void PrintTo(const BadLoad& row, std::ostream* os) { *os << row.name; }

class LoadFailure : public FieldTest, public ::testing::WithParamInterface<BadLoad> {};

// Caption, Text and DataType are set before the load. DataType(3) copies the picker's 2012-09-06
// over "c". The bag's "new" caption would show if any constituent were changed before the failure.
TEST_P(LoadFailure, StopsBeforeAnyConstituentChanges) {
  f().Caption(u"c");
  f().Text(u"t");
  f().DataType(3);
  MemoryPropertyBag bag;
  bag.Put("PCaption", Variant::String(u"new"));
  GetParam().fill(bag);
  host.log.Clear();
  try {
    field->ReadProperties(bag);
    FAIL() << "loading should fail";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), GetParam().error);
  }
  // No set, call, change name or event may appear once a read or conversion fails.
  EXPECT_EQ(host.log.Only({Action::Set, Action::Call, Action::PropertyChanged, Action::RaiseEvent}), Lines{});
  EXPECT_EQ(Lb().caption, u"2012-09-06");
  EXPECT_EQ(f().DataType(), GetParam().dataType);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailure,
    ::testing::Values(
        BadLoad{"LockedNotABoolean", [](auto& b) { b.Put("PLocked", Variant::String(u"maybe")); },
                platform::kTypeMismatch, 3},
        BadLoad{"BagFailsToRead", [](auto& b) { b.FailRead("PText", 7); }, 7, 3},
        BadLoad{"ColourOverflows", [](auto& b) { b.Put("PBackColor", Variant::Double(1e12)); }, platform::kOverflow, 3},
        BadLoad{"DateNotADate", [](auto& b) { b.Put("PDate", Variant::String(u"soon")); }, platform::kTypeMismatch, 0},
        BadLoad{"DateAnObject", [](auto& b) { b.Put("PDate", Variant::Object(nullptr)); }, platform::kTypeMismatch, 0}),
    test_support::RowName());

// A font size that is not a number fails only when it is applied, after the caption step. So the
// caption is already changed, unlike the conversion failures above, and the label font stays at 9.
TEST_F(FieldTest, AFontSizeTextThatIsNoNumberStopsAtTheLabel) {
  MemoryPropertyBag bag;
  bag.Put("PCaption", Variant::String(u"kept"));
  bag.Put("PFontSize", Variant::String(u"big"));
  EXPECT_THROW(field->ReadProperties(bag), platform::RuntimeError);
  EXPECT_EQ(Lb().caption, u"kept");  // step 9 done
  EXPECT_EQ(Lb().font.size, 9);
}

// Setting DataType last copies the date over the caption. Comparing through Get still checks what
// each property reports after the round trip.
TEST_F(FieldTest, SaveThenLoadGivesEveryPropertyBack) {
  f().Caption(u"标题");
  f().Text(u"正文");
  f().FontSize(12);
  f().Locked(platform::kTrue);
  f().BackColor(0x00FF8040);
  f().setDate(u"1987-06-05");
  f().DataType(2);
  MemoryPropertyBag bag;
  field->WriteProperties(bag);

  host::memory::ControlInstance copy(host, std::make_shared<Fieldlet>());
  // The copy is initialised before loading, in the same order a host would follow.
  copy.Initialize();
  copy.ReadProperties(bag);
  for (const char* property : {"Caption", "Text", "FontSize", "Locked", "BackColor", "DataType", "setDate"})
    EXPECT_EQ(copy.As<Fieldlet>().Get(property), f().Get(property)) << property;
}

// ---- The library ----

TEST(FieldLibrary, LoadsCreatesByProgIdAndHandsOutItsToolboxPicture) {
  // Loads the built library from the path the FIELDKIT_PATH macro names.
  auto lib = platform::Library::Load(FIELDKIT_PATH);
  const auto& components = lib->Components();
  EXPECT_EQ(components.typeLib.name, "Fieldkit");
  EXPECT_EQ(components.typeLib.libid, "{8F0B33BC-CA59-4065-A2B8-F8D31BDBD188}");
  EXPECT_EQ(components.typeLib.majorVersion, 39);
  EXPECT_EQ(components.typeLib.minorVersion, 0);
  const platform::ClassInfo* cls = platform::FindClass(components, "Fieldkit.Fieldlet");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->clsid, "{E44856A9-F3F0-45A4-ADB3-FF36A88DBDC6}");
  EXPECT_EQ(cls->defaultInterface.name, "_Fieldlet");
  EXPECT_EQ(cls->defaultInterface.iid, "{E4CE3E1E-8B71-4376-AD7E-6371D355D791}");
  EXPECT_EQ(cls->defaultInterface.flags, platform::kInterfaceDual | platform::kInterfaceHidden);
  Lines members;
  for (const auto& m : cls->defaultInterface.members) {
    char id[16];
    // The dispatch ids are formatted in hex to compare them as text. The members are listed from
    // the highest id down.
    std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(m.dispid));
    members.push_back(std::string(m.name) + " " + id);
  }
  EXPECT_EQ(members, (Lines{"Caption 68030006", "Text 68030005", "FontSize 68030004", "Locked 68030003",
                            "BackColor 68030002", "DataType 68030001", "setDate 68030000"}));
  ASSERT_NE(cls->eventInterface, nullptr);
  EXPECT_EQ(cls->eventInterface->name, "__Fieldlet");
  EXPECT_EQ(cls->eventInterface->iid, "{0584D80C-3888-4A45-985F-5492483D2558}");
  EXPECT_EQ(cls->eventInterface->flags, platform::kInterfaceDispatchOnly | platform::kInterfaceHidden);
  Lines events;
  for (const auto& m : cls->eventInterface->members)
    events.push_back(std::string(m.name) + " " + std::to_string(m.dispid));
  EXPECT_EQ(events, (Lines{"DoubleClick 1", "KeyPress 2", "KeyUp 3", "TextChange 4"}));
  EXPECT_EQ(cls->miscStatus, 0x20191u);
  EXPECT_TRUE(cls->isControl);
  EXPECT_EQ(cls->toolboxBitmapResource, 30000);
  // Resource 30000 must match the toolbox art byte for byte. An id the library lacks, such as 1,
  // yields an empty result.
  auto bmp = components.resource(30000);
  auto art = art::ToolboxBitmap();
  EXPECT_TRUE(std::equal(bmp.begin(), bmp.end(), art.begin(), art.end()));
  EXPECT_TRUE(components.resource(1).empty());

  // The object is created from the class id found above, then hosted as a UserControl.
  auto object = lib->CreateObject("{E44856A9-F3F0-45A4-ADB3-FF36A88DBDC6}");
  auto control = std::dynamic_pointer_cast<host::UserControl>(object);
  ASSERT_TRUE(control);
  host::memory::MemoryHost host;
  host::memory::ControlInstance field(host, control);
  field.Initialize();
  // setDate alone reaches only the picker. DataType 1 then copies the date into the label, which
  // Caption reads back.
  object->Let("setDate", Variant::String(u"2015-05-05"));
  object->Let("DataType", Variant::Long(1));
  EXPECT_EQ(object->Get("Caption"), Variant::String(u"2015-05-05"));
  EXPECT_EQ(field.label("Lb").caption, u"2015-05-05");
}

}  // namespace
}  // namespace field::testing
