// The edit field on a real form: clicks, keys, focus and the calendar through real widgets.
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "field/fieldlet.h"
#include "host/qt/objects.h"
#include "host/qt/tests/fixture.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/text.h"

namespace host::qt::testing {
namespace {

using platform::Variant;

// Fixture for fields on a shown form: a fixed locale and clock, every event the host receives
// recorded as text, and a second line edit to move the focus to.
class FieldFormTest : public FormTest {
 protected:
  void SetUp() override {
    host.locale = platform::Locale::Default();  // dates read and shown as yyyy-MM-dd
    host.clock = [] { return 45366.0; };        // 2024-03-15
    // Records the event as text before handing it to the test's onEvent, so raised keeps the
    // arguments as they were sent, not what a handler later writes into them.
    host.onEvent = [this](QtControl&, std::int32_t dispid, ByRefArgs args) {
      std::string shown = std::to_string(dispid);
      for (const Variant* a : args) shown += " " + platform::ToUtf8(platform::ToString(*a));
      raised.push_back(shown);
      if (onEvent) onEvent(dispid, args);
    };
    // Parented to the window, so the window owns and deletes it. Its move to y = 100 keeps it
    // apart from the field, which is placed at the origin.
    other = new QLineEdit(&window);
    other->move(0, 100);
  }

  // Adds a 3000 x 300 twip field to the fixture's form, or to another form such as one restored
  // from a file, always parented to the same window.
  QtControl& AddField(const char* name = "field", QtForm* on = nullptr) {
    return (on != nullptr ? *on : form)
        .Add(
            name, [] { return std::make_shared<field::Fieldlet>(); }, &window, QSizeF(3000, 300));
  }
  static field::Fieldlet& F(QtControl& c) { return c.As<field::Fieldlet>(); }
  // The static_casts rely on widgetOf returning a widget of that class. Asking for a windowless
  // constituent gives it a widget of its own, so these calls can change the widget tree.
  static QLabel& Lb(QtControl& c) { return *static_cast<QLabel*>(c.widgetOf("Lb")); }
  static QLineEdit& Txt(QtControl& c) { return *static_cast<QLineEdit*>(c.widgetOf("Txt")); }
  // The picker's date edit, built now when the field had no need of it yet.
  static QDateEdit& Picker(QtControl& c) { return *dynamic_cast<QtDatePicker&>(c.ObjectNamed("dtpDate")).edit(); }

  // Opens the picker's calendar the way a user does: a click on its drop-down arrow.
  static void OpenCalendar(QDateEdit& picker) {
    // Asks the current style where it draws an editable combo box's arrow, so the click lands on
    // the arrow under any style instead of at fixed coordinates.
    QStyleOptionComboBox option;
    option.initFrom(&picker);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = picker.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &picker);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, arrow.center());
  }

  QLineEdit* other = nullptr;       // somewhere else on the form to put the focus
  std::vector<std::string> raised;  // "dispid arguments..." as the host received them
  std::function<void(std::int32_t, ByRefArgs)> onEvent;
};

TEST_F(FieldFormTest, ClickOnTheLabelOpensTheLineEditWithTheFocus) {
  QtControl& field = AddField();
  Show();
  ASSERT_FALSE(Txt(field).isVisibleTo(&window));
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  EXPECT_TRUE(Txt(field).isVisibleTo(&window));
  EXPECT_EQ(QApplication::focusWidget(), &Txt(field));
  // The editor lies over the whole control: 3000 x 300 twips.
  EXPECT_EQ(Txt(field).geometry(), QRect(0, 0, 200, 20));
}

TEST_F(FieldFormTest, LockedFieldOpensNothing) {
  QtControl& field = AddField();
  Show();
  // Runs once for each data type (0, then 1). A locked field must open neither the line edit nor
  // the picker.
  for (std::int32_t type : {0, 1}) {
    F(field).DataType(type);
    F(field).Locked(platform::kTrue);
    QTest::mouseClick(&Lb(field), Qt::LeftButton);
    EXPECT_FALSE(Txt(field).isVisibleTo(&window)) << type;
    EXPECT_FALSE(Picker(field).isVisibleTo(&window)) << type;
  }
}

// One typing case: the characters typed, the host's KeyPress handler applied to KeyAscii, and the
// text expected in both the line edit and the control.
struct KeyCase {
  const char* name;
  const char* typed;
  std::function<void(Variant&)> handler;  // the host's KeyPress handler, on KeyAscii
  const char* text;
};
// Lets gtest print a case by its name rather than dumping its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class FieldKeys : public FieldFormTest, public ::testing::WithParamInterface<KeyCase> {};

const KeyCase kKeys[] = {
    {"HandlerLeavesKeys", "abc", [](Variant&) {}, "abc"},
    {"HandlerCancelsX", "axc",
     [](Variant& k) {
       // A KeyAscii of 0 cancels the key, so "axc" leaves "ac".
       if (k.AsInteger() == 'x') k = Variant::Integer(0);
     },
     "ac"},
    {"HandlerReplacesA", "abc",
     [](Variant& k) {
       if (k.AsInteger() == 'a') k = Variant::Integer('Z');
     },
     "Zbc"},
    {"HandlerUpperCases", "hi!",
     [](Variant& k) {
       // Subtracting 32 maps a lower-case ASCII letter to its capital ('h' 104 becomes 'H' 72).
       // The '!' passes through unchanged.
       if (k.AsInteger() >= 'a' && k.AsInteger() <= 'z')
         k = Variant::Integer(static_cast<std::int16_t>(k.AsInteger() - 32));
     },
     "HI!"},
    // A handler may store another numeric type; the box still takes the character.
    {"HandlerStoresALong", "q", [](Variant& k) { k = Variant::Long('w'); }, "w"},
    {"HandlerTurnsHashIntoBackspace", "ab#",
     [](Variant& k) {
       // 8 acts as a backspace: 'a' and 'b' are inserted, then '#' becomes 8 and removes 'b',
       // which leaves "a".
       if (k.AsInteger() == '#') k = Variant::Integer(8);
     },
     "a"},
};

TEST_P(FieldKeys, KeyAsciiTheHandlerLeavesIsWhatTheLineEditInserts) {
  const auto& c = GetParam();
  QtControl& field = AddField();
  Show();
  // Set before the editor opens, so the handler sees every KeyPress of the typed string. The other
  // events pass through untouched.
  onEvent = [&](std::int32_t dispid, ByRefArgs args) {
    if (dispid == field::kEventKeyPress) c.handler(*args[0]);
  };
  // The line edit is hidden until a click on the label opens it, so keys could not reach it before
  // this.
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  QTest::keyClicks(&Txt(field), c.typed);
  EXPECT_EQ(Txt(field).text(), c.text);
  // The control's Text must agree with what the line edit shows.
  EXPECT_EQ(platform::ToUtf8(F(field).Text()), c.text);
}
INSTANTIATE_TEST_SUITE_P(Handlers, FieldKeys, ::testing::ValuesIn(kKeys),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FieldFormTest, OneKeyRaisesKeyPressTextChangeKeyUpInOrder) {
  QtControl& field = AddField();
  Show();
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  // Clears what the click itself raised, so only the key's events are compared.
  raised.clear();
  QTest::keyClick(&Txt(field), 'A', Qt::ShiftModifier);
  // KeyPress(65 'A'), TextChange, KeyUp(KeyCode 65, Shift 1), then the Shift key's own KeyUp.
  EXPECT_EQ(raised, (std::vector<std::string>{"2 65", "4", "3 65 1", "3 16 0"}));
  raised.clear();
  // A key with no character raises only KeyUp.
  QTest::keyClick(&Txt(field), Qt::Key_Left);  // no character: no KeyPress, no change
  EXPECT_EQ(raised, (std::vector<std::string>{"3 37 0"}));
}

TEST_F(FieldFormTest, KeyUpArgumentsAreWritableByTheHost) {
  QtControl& field = AddField();
  Show();
  onEvent = [](std::int32_t dispid, ByRefArgs args) {
    // Writes the second KeyUp argument through its reference; the control must read it back after
    // the host returns.
    if (dispid == field::kEventKeyUp) *args[1] = Variant::Integer(7);
  };
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  QTest::keyClick(&Txt(field), Qt::Key_B);
  // raised was recorded before onEvent ran, so it still shows the value as sent (0), not the 7
  // written afterwards.
  EXPECT_EQ(raised.back(), "3 66 0");
  // The text box's own variables hold what the host wrote once the control's handler returns.
  EXPECT_EQ(trace.back(), "field: Txt_KeyUp(66, 7)");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FieldFormTest, FocusLeavingHidesTheLineEditAndTheLabelKeepsTheCaption) {
  QtControl& field = AddField();
  Show();
  F(field).Caption(u"name");
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  QTest::keyClicks(&Txt(field), "typed");
  // Moving the focus away closes the editor but keeps its typed text; the label keeps the caption,
  // not the text.
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(Txt(field).isVisibleTo(&window));
  EXPECT_EQ(QApplication::focusWidget(), other);
  EXPECT_EQ(Lb(field).text(), "name");
  EXPECT_EQ(Txt(field).text(), "typed");
}

TEST_F(FieldFormTest, TabIntoTheControlOpensTheEditor) {
  QtControl& field = AddField();
  Show();
  other->setFocus(Qt::OtherFocusReason);
  // TabFocusReason matters here: entering the control by tab must open the editor and pass the
  // focus into it.
  field.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(Txt(field).isVisibleTo(&window));
  EXPECT_EQ(QApplication::focusWidget(), &Txt(field));
}

TEST_F(FieldFormTest, DoubleClickInTheLineEditRaisesDoubleClickButOnTheLabelNothing) {
  QtControl& field = AddField();
  Show();
  QTest::mouseDClick(&Lb(field), Qt::LeftButton);
  // The label's double click must raise no "1" (DoubleClick). Other events it raises are ignored
  // here.
  EXPECT_TRUE(std::find(raised.begin(), raised.end(), "1") == raised.end());
  raised.clear();
  QTest::mouseDClick(&Txt(field), Qt::LeftButton);
  EXPECT_EQ(raised, (std::vector<std::string>{"1"}));
}

TEST_F(FieldFormTest, TextAssignmentRaisesTextChangeOnlyWhenTheTextChanges) {
  QtControl& field = AddField();
  // No Show is needed: assignment alone raises the event. The second "one" changes nothing, so
  // "one" and "two" give the two "4"s.
  F(field).Text(u"one");
  F(field).Text(u"one");
  F(field).Text(u"two");
  EXPECT_EQ(raised, (std::vector<std::string>{"4", "4"}));
}

class FieldCalendar : public FieldFormTest {
 protected:
  // Switches to dates, sets 2012-09-06, then clicks the label, which opens the picker with the
  // focus.
  QtControl& OpenDateEditor() {
    QtControl& field = AddField();
    Show();
    F(field).DataType(1);
    F(field).setDate(u"2012-09-06");
    QTest::mouseClick(&Lb(field), Qt::LeftButton);
    return field;
  }
};

TEST_F(FieldCalendar, ChoosingADayWritesTheLabelWhenTheCalendarCloses) {
  QtControl& field = OpenDateEditor();
  EXPECT_TRUE(Picker(field).isVisibleTo(&window));
  EXPECT_EQ(QApplication::focusWidget(), &Picker(field));
  EXPECT_EQ(Lb(field).text(), "2012-09-06");
  OpenCalendar(Picker(field));
  QCalendarWidget* calendar = Picker(field).calendarWidget();
  ASSERT_TRUE(calendar->window()->isVisible());
  EXPECT_EQ(Lb(field).text(), "2012-09-06");  // opening writes nothing
  calendar->setSelectedDate(QDate(2024, 5, 1));
  // Sends the key to whichever calendar part holds the focus, and falls back to the calendar
  // itself.
  QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
  EXPECT_FALSE(calendar->window()->isVisible());
  EXPECT_EQ(Lb(field).text(), "2024-05-01");
  EXPECT_EQ(F(field).setDate(), u"2024-05-01");
  EXPECT_TRUE(Picker(field).isVisibleTo(&window));  // the picker stays open
}

TEST_F(FieldCalendar, ClosingTheCalendarWithoutAChoiceRewritesTheLabel) {
  QtControl& field = OpenDateEditor();
  // Set while the picker is open; the expectation that follows shows the label still holds the old
  // date.
  F(field).setDate(u"2020-02-29");  // the label keeps the old date until the calendar closes
  EXPECT_EQ(Lb(field).text(), "2012-09-06");
  OpenCalendar(Picker(field));
  QCalendarWidget* calendar = Picker(field).calendarWidget();
  ASSERT_TRUE(calendar->window()->isVisible());
  QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Escape);
  EXPECT_FALSE(calendar->window()->isVisible());
  EXPECT_EQ(Lb(field).text(), "2020-02-29");
}

// A field that edits text never needs a date picker: none is built, and no calendar, until the
// field edits a date; the calendar waits for its first drop-down.
TEST_F(FieldFormTest, PickerAndCalendarAreBuiltOnlyWhenNeeded) {
  QtControl& field = AddField();
  Show();
  F(field).setDate(u"2020-02-29");
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  QTest::keyClicks(&Txt(field), "abc");
  // A null widgetOf here means no picker constituent was built for the text edit.
  EXPECT_EQ(field.widgetOf("dtpDate"), nullptr);
  EXPECT_TRUE(field.findChildren<QDateEdit*>().isEmpty());
  EXPECT_TRUE(field.findChildren<QCalendarWidget*>().isEmpty());
  // The date set before is kept even though no picker exists to hold it.
  EXPECT_EQ(F(field).setDate(), u"2020-02-29");  // the date is kept all the same

  // Moves the focus away first, so the text editor closes before the data type changes.
  other->setFocus(Qt::MouseFocusReason);
  F(field).DataType(1);
  QTest::mouseClick(&Lb(field), Qt::LeftButton);
  ASSERT_NE(field.widgetOf("dtpDate"), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), field.widgetOf("dtpDate"));
  // The picker, built only now, starts from the date set while it did not exist.
  EXPECT_EQ(Picker(field).date(), QDate(2020, 2, 29));
  EXPECT_TRUE(field.findChildren<QCalendarWidget*>().isEmpty());
  OpenCalendar(Picker(field));
  EXPECT_EQ(field.findChildren<QCalendarWidget*>().size(), 1);
}

TEST_F(FieldCalendar, LeavingThePickerHidesIt) {
  QtControl& field = OpenDateEditor();
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(Picker(field).isVisibleTo(&window));
}

// One value assigned to the picker: the error number expected (0 for none) and the date the edit
// should then show.
struct DateCase {
  const char* name;
  Variant value;
  std::int32_t error;  // 0: accepted
  QDate shown;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class PickerValue : public FieldFormTest, public ::testing::WithParamInterface<DateCase> {};

// The accepted range runs from 1601-01-01 to 9999-12-31 inclusive. 2023-02-29 is refused because
// 2023 is not a leap year.
const DateCase kDates[] = {
    {"IsoText", Variant::String(u"2024-05-01"), 0, QDate(2024, 5, 1)},
    {"FirstDay", Variant::String(u"1601-01-01"), 0, QDate(1601, 1, 1)},
    {"LastDay", Variant::String(u"9999-12-31"), 0, QDate(9999, 12, 31)},
    {"DayBeforeTheRange", Variant::String(u"1600-12-31"), 380, {}},
    {"NotADate", Variant::String(u"soon"), 380, {}},
    {"NoSuchDay", Variant::String(u"2023-02-29"), 380, {}},
    {"DateValue", Variant::Date(41158), 0, QDate(2012, 9, 6)},
};

// Assigning through the picker's Dispatch object rather than the widget. A refused value must
// leave the date shown before.
TEST_P(PickerValue, AcceptsDatesInItsRangeElse380) {
  const auto& c = GetParam();
  QtControl& field = AddField();
  platform::Dispatch& picker = field.ObjectNamed("dtpDate");
  const QDate before = Picker(field).date();
  try {
    picker.Let("Value", c.value);
    // Reaching this line means the assignment succeeded, so the case must expect no error.
    EXPECT_EQ(c.error, 0);
    EXPECT_EQ(Picker(field).date(), c.shown);
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), c.error);
    EXPECT_EQ(Picker(field).date(), before);
  }
}
INSTANTIATE_TEST_SUITE_P(Values, PickerValue, ::testing::ValuesIn(kDates),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FieldFormTest, PickerFontSizeAppliesToTheWidget) {
  QtControl& field = AddField();
  auto font = field.ObjectNamed("dtpDate").Get("Font").AsObject();
  // The size is given once as a string and once as a Long; both must end up as the widget's point
  // size.
  font->Let("Size", Variant::String(u"14"));
  EXPECT_DOUBLE_EQ(Picker(field).font().pointSizeF(), 14);
  font->Let("Size", Variant::Long(11));
  EXPECT_DOUBLE_EQ(Picker(field).font().pointSizeF(), 11);
}

// ---- form files ----

TEST_F(FieldFormTest, SaveThenLoadRestoresTheFieldAndItsDate) {
  // The temporary directory and its files are removed when it goes out of scope.
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  QtControl& field = AddField();
  F(field).DataType(1);
  F(field).setDate(u"2012-09-06");
  F(field).DataType(1);  // writes the date into the caption
  // Non-ASCII characters, a space and quotes check that text survives the writer's quoting and the
  // reader's parsing.
  F(field).Text(u"张三 \"x\"");
  F(field).FontSize(12);
  F(field).BackColor(0x00C0FFFF);
  form.Save(path);

  // A second form on the same host and window, filled only from the file.
  QtForm restored(host);
  QtControl& again = AddField("field", &restored);
  restored.Load(path);
  EXPECT_EQ(F(again).Caption(), u"2012-09-06");
  EXPECT_EQ(F(again).Text(), u"张三 \"x\"");
  EXPECT_EQ(F(again).FontSize(), 12);
  EXPECT_EQ(F(again).BackColor(), 0x00C0FFFF);
  EXPECT_EQ(F(again).DataType(), 1);
  // The expected date differs from the clock's 2024-03-15, so a date restored as today would fail
  // here.
  EXPECT_EQ(F(again).setDate(), u"2012-09-06");  // the saved date, not today's
  EXPECT_EQ(Txt(again).text(), QString::fromUtf8("张三 \"x\""));
  EXPECT_DOUBLE_EQ(Lb(again).font().pointSizeF(), 12);
}

// A date equal to the day of saving was left out of the file and came back as the day of loading.
TEST_F(FieldFormTest, ADateChosenOnTheDayOfSavingComesBackOnALaterDay) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  QtControl& field = AddField();
  F(field).setDate(u"2024-03-15");  // today on the host's clock
  form.Save(path);

  // Loading happens one day after saving.
  host.clock = [] { return 45367.0; };  // the next day
  QtForm restored(host);
  QtControl& again = AddField("field", &restored);
  restored.Load(path);
  EXPECT_EQ(F(again).setDate(), u"2024-03-15");
}

// A caption beyond the limit would make a file that no load accepts: saving refuses it and
// leaves the file as it was.
TEST_F(FieldFormTest, ACaptionBeyondTheLimitIsNotSavedAndTheFileStays) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  QtControl& field = AddField();
  F(field).Caption(u"first");
  form.Save(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  // One character over the limit. '长' is outside ASCII, so the limit is checked on characters as
  // this test expects.
  F(field).Caption(std::u16string(kFormFileMaxStringLength + 1, u'长'));
  try {
    form.Save(path);
    FAIL() << "saved";
  } catch (const FormFileError& e) {
    // rfind at position 0 checks a prefix: the message must start with the path and ": ".
    EXPECT_EQ(std::string(e.what()).rfind(path.toStdString() + ": ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::to_string(kFormFileMaxStringLength)), std::string::npos) << e.what();
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  // Only the original file remains, so a refused save leaves no other file in the directory.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"form.dsk"});
}

// The longest caption and text a form file holds load, and the label and the open text box
// draw them.
TEST_F(FieldFormTest, TheLongestAllowedCaptionAndTextLoadAndDraw) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  QtControl& field = AddField();
  const std::u16string longest(kFormFileMaxStringLength, u'长');
  F(field).Caption(longest);
  F(field).Text(longest);
  form.Save(path);

  QtForm restored(host);
  // A different name, so the saved file must be rewritten to address "again".
  QtControl& again = AddField("again", &restored);
  Show();
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // "field" and "again" have the same length, so writing over the file from the start leaves no
    // stale bytes at its end.
    QByteArray text = file.readAll().replace("control field ", "control again ");
    file.seek(0);
    file.write(text);
  }
  restored.Load(path);
  EXPECT_EQ(F(again).Caption(), longest);
  EXPECT_EQ(Lb(again).text().size(), static_cast<qsizetype>(kFormFileMaxStringLength));
  // Grabbing the window forces a paint of the label that holds the longest caption.
  const QImage label = window.grab().toImage();
  EXPECT_FALSE(label.isNull());
  QTest::mouseClick(&Lb(again), Qt::LeftButton);
  ASSERT_TRUE(Txt(again).isVisibleTo(&window));
  EXPECT_EQ(Txt(again).text().size(), static_cast<qsizetype>(kFormFileMaxStringLength));
  EXPECT_FALSE(window.grab().toImage().isNull());
}

TEST_F(FieldFormTest, AValueTheFieldRefusesAtLoadingChangesNoControl) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  QtControl& first = AddField("first");
  QtControl& second = AddField("second");
  F(first).Caption(u"before");
  F(second).Caption(u"before");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "desklets-form 1\n"
        "control first Fieldkit.Fieldlet\n  PCaption string \"after\"\nend\n"
        "control second Fieldkit.Fieldlet\n  PCaption string \"after\"\n  PLocked string \"maybe\"\nend\n");
  }
  raised.clear();
  try {
    form.Load(path);
    FAIL() << "loaded";
  } catch (const FormFileError& e) {
    // The error points at the line where the refused control starts (5), not at its PLocked line.
    EXPECT_EQ(e.line(), 5) << e.what();
    EXPECT_NE(std::string(e.what()).find("second"), std::string::npos) << e.what();
  }
  // The first control's block was valid, yet its caption is unchanged: a load that fails applies
  // nothing to any control.
  EXPECT_EQ(F(first).Caption(), u"before");
  EXPECT_EQ(F(second).Caption(), u"before");
  // Nothing was applied, so no event was raised either.
  EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace host::qt::testing
