// The editing cycle: opening an editor, closing it by the focus, the calendar, and the events
// that the text box's notifications become.
#include <algorithm>
#include <string>

#include "field/tests/fixture.h"
#include "host/memory/focus.h"
#include "platform/error.h"

namespace field::testing {
namespace {

// Click is the user clicking the label; Focus is the user entering the control.
enum class Trigger { Click, Focus };

struct OpenCase {
  const char* name;
  std::int32_t dataType;
  bool locked;
  Trigger trigger;
  Lines actions;
  // The constituent expected to hold the focus afterwards; empty when nothing is focused.
  const char* focus;
};
void PrintTo(const OpenCase& row, std::ostream* os) { *os << row.name; }

class Opening : public FieldTest, public ::testing::WithParamInterface<OpenCase> {};

// The first value read is always Txt.Locked, in date mode too; a locked field shows no editor; in
// any nonzero data type the caption reads "2012-09-06", even when locked and no editor opens,
// while in data type 0 it stays empty.
TEST_P(Opening, ReadsTheLockThenShowsAndFocusesOneEditor) {
  const auto& c = GetParam();
  f().DataType(c.dataType);
  f().Locked(platform::Bool16(c.locked));
  host.log.Clear();
  if (c.trigger == Trigger::Click) user().Click("Lb");
  if (c.trigger == Trigger::Focus) user().Enter();
  EXPECT_EQ(Actions(), c.actions);
  EXPECT_EQ(host.log.Only({Action::Get}).front(), c.locked ? "Txt.Locked -> True" : "Txt.Locked -> False");
  EXPECT_EQ(field->focus, c.focus);
  EXPECT_EQ(Notices(), Lines{});  // opening raises nothing
  EXPECT_EQ(f().Caption(), c.dataType == 0 ? u"" : u"2012-09-06");
}

// Data types 2 and -1 open the picker because any nonzero type does; the Focus trigger logs the
// control's own focus before the editor's; a locked click focuses nothing, and a locked entry
// leaves the focus on UserControl.
INSTANTIATE_TEST_SUITE_P(
    Table, Opening,
    ::testing::Values(OpenCase{"ClickInTextMode",
                               0,
                               false,
                               Trigger::Click,
                               {"User: click Lb", "Txt.Visible = True", "Txt.SetFocus", "Focus Txt"},
                               "Txt"},
                      OpenCase{"ClickInDateMode",
                               2,
                               false,
                               Trigger::Click,
                               {"User: click Lb", "dtpDate.Visible = True", "dtpDate.SetFocus", "Focus dtpDate"},
                               "dtpDate"},
                      OpenCase{"FocusInTextMode",
                               0,
                               false,
                               Trigger::Focus,
                               {"User: enter the control", "Focus UserControl", "Txt.Visible = True", "Txt.SetFocus",
                                "Focus Txt"},
                               "Txt"},
                      OpenCase{"FocusInDateMode",
                               -1,
                               false,
                               Trigger::Focus,
                               {"User: enter the control", "Focus UserControl", "dtpDate.Visible = True",
                                "dtpDate.SetFocus", "Focus dtpDate"},
                               "dtpDate"},
                      OpenCase{"LockedClickInTextMode", 0, true, Trigger::Click, {"User: click Lb"}, ""},
                      OpenCase{"LockedClickInDateMode", 1, true, Trigger::Click, {"User: click Lb"}, ""},
                      OpenCase{"LockedFocusKeepsItOnTheControl",
                               1,
                               true,
                               Trigger::Focus,
                               {"User: enter the control", "Focus UserControl"},
                               "UserControl"}),
    test_support::RowName());

// Txt is hidden only after the focus has left; the typed "ab" becomes Text while the label keeps
// the caption set before; each KeyUp carries the upper-case code, 97 pressed giving 65 released.
TEST_F(FieldTest, LeavingTheTextBoxHidesItAndTheLabelKeepsTheCaption) {
  f().Caption(u"名字");
  host.log.Clear();
  user().Enter();
  user().Type(u"ab");
  user().Leave();
  EXPECT_EQ(Actions(),
            (Lines{"User: enter the control", "Focus UserControl", "Txt.Visible = True", "Txt.SetFocus", "Focus Txt",
                   "User: type \"a\"", "RaiseEvent KeyPress(97)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(65, 0)",
                   "User: type \"b\"", "RaiseEvent KeyPress(98)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(66, 0)",
                   "User: leave the control", "Focus elsewhere", "Txt.Visible = False"}));
  EXPECT_FALSE(Txt().visible);
  EXPECT_EQ(f().Text(), u"ab");
  EXPECT_EQ(f().Caption(), u"名字");
}

// What the host's KeyPress handler does to KeyAscii is what the text box acts on.
struct KeyCase {
  const char* name;
  // What the host's KeyPress handler writes back into KeyAscii, given the value raised.
  std::int16_t (*host)(std::int16_t keyAscii);
  const char16_t* typed;
  const char16_t* text;
  Lines notices;
};
void PrintTo(const KeyCase& row, std::ostream* os) { *os << row.name; }

class KeyPressByReference : public FieldTest, public ::testing::WithParamInterface<KeyCase> {};

// The handler rewrites args[0] by reference; the text box inserts the returned character, and a
// zero inserts nothing and raises no TextChange, though KeyUp still follows with the key's code.
TEST_P(KeyPressByReference, TextBoxInsertsWhatTheHostLeft) {
  const auto& c = GetParam();
  onEvent = [&](std::int32_t dispid, host::ByRefArgs args) {
    if (dispid == kEventKeyPress) args[0]->IntegerRef() = c.host(args[0]->AsInteger());
  };
  user().Click("Lb");
  host.log.Clear();
  user().Type(c.typed);
  EXPECT_EQ(Txt().text, c.text);
  EXPECT_EQ(Notices(), c.notices);
}

// In ReplacedByUpperCase 'o' (111) comes back as 79, so KeyPress logs the raised 111 while "O" is
// inserted; in DigitsOnly 'a' comes back as 0 and only "1" reaches the text.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPressByReference,
    ::testing::Values(KeyCase{"Unchanged",
                              [](std::int16_t k) { return k; },
                              u"x",
                              u"x",
                              {"RaiseEvent KeyPress(120)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(88, 0)"}},
                      KeyCase{"SetToZeroSuppressesTheKey",
                              [](std::int16_t) { return std::int16_t{0}; },
                              u"x",
                              u"",
                              {"RaiseEvent KeyPress(120)", "RaiseEvent KeyUp(88, 0)"}},
                      KeyCase{
                          "ReplacedByUpperCase",
                          [](std::int16_t k) { return static_cast<std::int16_t>(k >= 'a' && k <= 'z' ? k - 32 : k); },
                          u"ok",
                          u"OK",
                          {"RaiseEvent KeyPress(111)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(79, 0)",
                           "RaiseEvent KeyPress(107)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(75, 0)"}},
                      KeyCase{"DigitsOnly",
                              [](std::int16_t k) { return k >= '0' && k <= '9' ? k : std::int16_t{0}; },
                              u"a1",
                              u"1",
                              {"RaiseEvent KeyPress(97)", "RaiseEvent KeyUp(65, 0)", "RaiseEvent KeyPress(49)",
                               "RaiseEvent TextChange()", "RaiseEvent KeyUp(49, 0)"}}),
    test_support::RowName());

// What a host reads to name an event and its arguments fits what the field raises: the
// fault would be a log that names the wrong argument, or none.
TEST_F(FieldTest, EveryRaisedEventHasANameAndOneParameterNameAnArgument) {
  // Each distinct event, written as its name followed by its parameter names, in the order first
  // raised.
  Lines seen;
  onEvent = [&](std::int32_t dispid, host::ByRefArgs args) {
    // An event without an entry in the event interface shows as "unnamed" with its DISPID, so a
    // missing name shows up in the comparison below.
    const platform::MemberInfo* event = platform::FindMember(*FieldletClass().eventInterface, dispid);
    std::string line = event != nullptr ? std::string(event->name) : "unnamed " + std::to_string(dispid);
    const auto parameters = EventParameters(dispid);
    // The parameter names must match the arguments one for one.
    EXPECT_EQ(parameters.size(), args.size()) << line;
    for (std::string_view p : parameters) line += " " + std::string(p);
    // Repeats are dropped, so typing one character adds each event once.
    if (std::find(seen.begin(), seen.end(), line) == seen.end()) seen.push_back(line);
  };
  user().Click("Lb");
  user().Type(u"a");
  user().DoubleClick("Txt");
  EXPECT_EQ(seen, (Lines{"KeyPress KeyAscii", "TextChange", "KeyUp KeyCode Shift", "DoubleClick"}));
  // A DISPID that is no event has no parameters.
  EXPECT_TRUE(EventParameters(0).empty());
}

TEST_F(FieldTest, KeyArgumentsAreTheTextBoxsOwnVariables) {
  Lines seen;
  // The handler records every argument before writing new values back, so the log shows what the
  // text box passed in.
  onEvent = [&](std::int32_t dispid, host::ByRefArgs args) {
    for (Variant* a : args) seen.push_back(std::to_string(dispid) + ":" + std::to_string(a->AsInteger()));
    if (dispid == kEventKeyUp) {
      args[0]->IntegerRef() = 13;
      args[1]->IntegerRef() = 0;
    }
    if (dispid == kEventKeyPress) args[0]->IntegerRef() = 0;
  };
  Variant keyCode = Variant::Integer(65), shift = Variant::Integer(host::memory::kShiftMask);
  Variant* const up[] = {&keyCode, &shift};
  EXPECT_TRUE(field->Fire("Txt", "KeyUp", up));
  Variant keyAscii = Variant::Integer('A');
  Variant* const press[] = {&keyAscii};
  EXPECT_TRUE(field->Fire("Txt", "KeyPress", press));

  // The shift mask arrives as 1, after the key code of 65.
  EXPECT_EQ(seen, (Lines{"3:65", "3:1", "2:65"}));  // KeyCode first, Shift second
  // The handler's writes land in the caller's own variables, so the arguments reach the host by
  // reference.
  EXPECT_EQ(keyCode, Variant::Integer(13));
  EXPECT_EQ(shift, Variant::Integer(0));
  EXPECT_EQ(keyAscii, Variant::Integer(0));
}

TEST_F(FieldTest, KeyUpCarriesTheShiftState) {
  user().Click("Lb");
  host.log.Clear();
  // Holding shift while typing 'A' gives KeyUp the shift state 1.
  user().Type(u'A', host::memory::kShiftMask);
  EXPECT_EQ(Notices(), (Lines{"RaiseEvent KeyPress(65)", "RaiseEvent TextChange()", "RaiseEvent KeyUp(65, 1)"}));
}

// Locking after opening leaves the text box open; it refuses the character, so no TextChange is
// raised, but KeyPress and KeyUp still reach the host.
TEST_F(FieldTest, LockedWhileEditingStaysOpenAndTheKeysStillReachTheHost) {
  user().Click("Lb");
  f().Locked(platform::kTrue);
  host.log.Clear();
  user().Type(u'q');
  EXPECT_TRUE(Txt().visible);
  EXPECT_EQ(Txt().text, u"");
  EXPECT_EQ(Notices(), (Lines{"RaiseEvent KeyPress(113)", "RaiseEvent KeyUp(81, 0)"}));
}

// A double-click on the label raises nothing; only the open text box's double-click becomes
// DoubleClick.
TEST_F(FieldTest, DoubleClickInTheOpenTextBoxOnly) {
  user().DoubleClick("Lb");
  EXPECT_EQ(Notices(), Lines{});
  user().Click("Lb");
  host.log.Clear();
  user().DoubleClick("Txt");
  EXPECT_EQ(Actions(), (Lines{"User: double-click Txt", "RaiseEvent DoubleClick()"}));
}

// Every Text let sends "Text", even one repeating the same value, but TextChange is raised only
// for the first, which changes the text box; the DataType let sends "PDataType" and opens no
// editor.
TEST_F(FieldTest, TextChangeFollowsAssignmentsWhileTheEditorIsClosed) {
  f().Text(u"one");
  f().Text(u"one");
  f().DataType(0);
  EXPECT_FALSE(Txt().visible);
  EXPECT_EQ(Notices(), (Lines{"RaiseEvent TextChange()", "PropertyChanged \"Text\"", "PropertyChanged \"Text\"",
                              "RaiseEvent TextChange()", "PropertyChanged \"PDataType\""}));
}

// The handler re-enters the Text let: "ab" becomes "AB" and raises TextChange again; the third let
// writes "AB" unchanged and raises none; each let sends its PropertyChanged only after its inner
// lets return, so all three come at the end.
TEST_F(FieldTest, TextAssignedInsideTextChangeReentersTheLet) {
  onEvent = [&](std::int32_t dispid, host::ByRefArgs) {
    if (dispid != kEventTextChange) return;
    std::u16string t = f().Text();
    for (auto& ch : t)
      if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
    f().Text(t);
  };
  f().Text(u"ab");
  EXPECT_EQ(Actions(), (Lines{"Txt.Text = \"ab\"", "RaiseEvent TextChange()", "Txt.Text = \"AB\"",
                              "RaiseEvent TextChange()", "Txt.Text = \"AB\"", "PropertyChanged \"Text\"",
                              "PropertyChanged \"Text\"", "PropertyChanged \"Text\""}));
  EXPECT_EQ(f().Text(), u"AB");
}

// An error raised in the host's handler does not leave the let, and its PropertyChanged still
// follows.
TEST_F(FieldTest, AFailingHostHandlerStaysWithTheHost) {
  onEvent = [](std::int32_t, host::ByRefArgs) { platform::Raise(platform::kTypeMismatch); };
  EXPECT_NO_THROW(f().Text(u"x"));
  EXPECT_EQ(Notices(), (Lines{"RaiseEvent TextChange()", "PropertyChanged \"Text\""}));
}

// A picked day goes into the label caption in its ISO form at once, while the picker stays open
// and focused.
TEST_F(FieldTest, ClosingTheCalendarWritesThePickerDateIntoTheLabel) {
  f().DataType(1);
  user().Click("Lb");
  host.log.Clear();
  user().PickDate(2020, 1, 2);
  EXPECT_EQ(Actions(), (Lines{"User: pick #2020-01-02#", "Lb.Caption = \"2020-01-02\""}));
  EXPECT_TRUE(dtp().visible);  // still open
  EXPECT_EQ(field->focus, "dtpDate");

  // setDate sets the picker's date, which the next close of the calendar copies into the label
  // even without a pick.
  f().setDate(u"2021-05-06");
  host.log.Clear();
  user().CloseCalendar();  // no choice: the label still takes the picker's date
  EXPECT_EQ(Actions(), (Lines{"User: open and close the calendar", "Lb.Caption = \"2021-05-06\""}));
  EXPECT_EQ(f().Caption(), u"2021-05-06");
}

// A date typed into the picker changes setDate but not the caption; only the calendar's close
// writes the label.
TEST_F(FieldTest, ADateTypedIntoThePickerDoesNotReachTheLabel) {
  f().DataType(1);
  user().Click("Lb");
  host.log.Clear();
  user().TypeDate(u"2019-11-30");
  user().Leave();
  EXPECT_EQ(Actions(), (Lines{"User: type date \"2019-11-30\"", "User: leave the control", "Focus elsewhere",
                              "dtpDate.Visible = False"}));
  EXPECT_FALSE(dtp().visible);
  EXPECT_EQ(f().Caption(), u"2012-09-06");
  EXPECT_EQ(f().setDate(), u"2019-11-30");
}

// A data type changed while Txt is open leaves it open and focused; the next opening goes to the
// picker.
TEST_F(FieldTest, ANewDataTypeCountsFromTheNextOpening) {
  user().Enter();
  f().DataType(5);
  EXPECT_TRUE(Txt().visible);
  EXPECT_EQ(field->focus, "Txt");
  user().Leave();
  host.log.Clear();
  user().Enter();
  EXPECT_EQ(field->focus, "dtpDate");
  EXPECT_FALSE(Txt().visible);
}

// The picker is shown and focused first; Txt is hidden last, when its lost focus runs.
TEST_F(FieldTest, OpeningTheOtherEditorClosesTheFirstThroughItsLostFocus) {
  user().Click("Lb");
  f().DataType(1);
  host.log.Clear();
  user().Click("Lb");
  EXPECT_EQ(Actions(), (Lines{"User: click Lb", "dtpDate.Visible = True", "dtpDate.SetFocus", "Focus dtpDate",
                              "Txt.Visible = False"}));
}

struct Unhandled {
  const char* name;
  const char* constituent;
  const char* event;
};
void PrintTo(const Unhandled& row, std::ostream* os) { *os << row.name; }

class NothingElseIsHandled : public FieldTest, public ::testing::WithParamInterface<Unhandled> {};

// Fire returns false for an event the field does not handle, and nothing is logged.
TEST_P(NothingElseIsHandled, EventIsIgnored) {
  Variant a = Variant::Integer(65), b = Variant::Integer(0);
  Variant* const args[] = {&a, &b};
  EXPECT_FALSE(field->Fire(GetParam().constituent, GetParam().event, args));
  EXPECT_EQ(host.log.All(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Table, NothingElseIsHandled,
                         ::testing::Values(Unhandled{"LabelDoubleClick", "Lb", "DblClick"},
                                           Unhandled{"PickerDateChange", "dtpDate", "Change"},
                                           Unhandled{"PickerDropDown", "dtpDate", "DropDown"},
                                           Unhandled{"TextBoxKeyDown", "Txt", "KeyDown"},
                                           Unhandled{"TextBoxClick", "Txt", "Click"},
                                           Unhandled{"TextBoxGotFocus", "Txt", "GotFocus"}),
                         test_support::RowName());

// Picking, typing a date and closing the calendar raise no event.
TEST_F(FieldTest, ChangingTheDateRaisesNoEvent) {
  f().DataType(1);
  user().Click("Lb");
  user().PickDate(2030, 3, 3);
  user().TypeDate(u"2031-04-04");
  user().CloseCalendar();
  EXPECT_EQ(host.log.Only({Action::RaiseEvent}), Lines{});
}

struct HandlerFailure {
  const char* name;
  // The member that the host makes fail with error 7 on the given kind of access.
  const char* member;
  Access access;
  std::function<void(FieldTest&)> run;
  std::function<void(FieldTest&)> check;
};
void PrintTo(const HandlerFailure& row, std::ostream* os) { *os << row.name; }

class HandlerError : public FieldTest, public ::testing::WithParamInterface<HandlerFailure> {};

// The injected error 7 ends the handler and leaves it unchanged; check then verifies what the
// handler did before the failure.
TEST_P(HandlerError, EndsTheHandlerAndReachesTheHost) {
  const auto& c = GetParam();
  host.Fail(c.member, 7, c.access);
  try {
    c.run(*this);
    FAIL() << "the handler should fail";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), 7);
  }
  c.check(*this);
}

// LockUnreadable fails on the first read, so Txt is never shown; GotFocusEndsWithTheSameError
// leaves the focus on UserControl.
INSTANTIATE_TEST_SUITE_P(
    Table, HandlerError,
    ::testing::Values(HandlerFailure{"LockUnreadable", "Txt.Locked", Access::Get,
                                     [](FieldTest& ft) { ft.user().Click("Lb"); },
                                     [](FieldTest& ft) { EXPECT_FALSE(ft.Txt().visible); }},
                      HandlerFailure{"FocusRefusedAfterShowing", "Txt.SetFocus", Access::Call,
                                     [](FieldTest& ft) { ft.user().Click("Lb"); },
                                     [](FieldTest& ft) {
                                       // Visible was set before SetFocus failed, so Txt stays
                                       // shown but nothing has the focus.
                                       EXPECT_TRUE(ft.Txt().visible);
                                       EXPECT_EQ(ft.field->focus, "");
                                     }},
                      HandlerFailure{"GotFocusEndsWithTheSameError", "Txt.Visible", Access::Set,
                                     [](FieldTest& ft) { ft.user().Enter(); },
                                     [](FieldTest& ft) { EXPECT_EQ(ft.field->focus, "UserControl"); }},
                      HandlerFailure{"PickerDateUnreadableAtCloseUp", "dtpDate.Value", Access::Get,
                                     [](FieldTest& ft) {
                                       // The caption is set before CloseUp, so a failed read of
                                       // the picker's Value leaves the label at "before".
                                       ft.f().Caption(u"before");
                                       ft.field->Fire("dtpDate", "CloseUp");
                                     },
                                     [](FieldTest& ft) { EXPECT_EQ(ft.Lb().caption, u"before"); }}),
    test_support::RowName());

// KeyPress fired without its KeyAscii argument raises kInvalidCall and logs nothing.
TEST_F(FieldTest, AHandlerGivenTheWrongArgumentsRefusesThem) {
  try {
    field->Fire("Txt", "KeyPress");
    FAIL();
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kInvalidCall);
  }
  EXPECT_EQ(host.log.All(), Lines{});
}

}  // namespace
}  // namespace field::testing
