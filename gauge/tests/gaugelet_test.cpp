/*
 * Drives the Gaugelet on the in-memory host fixture, through direct lets and through dispatch. The
 * tests cover the defaults, the order of steps in an accepted let, the range rules row by row, how
 * the display derives from Value / Max, and how each failing host step is passed over. They also
 * cover reentrance through DoEvents and late binding. Put and most tests clear the log before the
 * call under test, so each expected action list holds only what that call did. Fill widths are
 * shares of the design width 11475.
 */
#include <climits>

#include "gauge/tests/fixture.h"
#include "platform/error.h"
#include "platform/library.h"

namespace gauge::testing {
namespace {

using platform::Variant;

// Initialize only sets the defaults and lays out. The 0% caption and the hidden fill here come
// from the design settings, not from a refresh.
TEST_F(BarTest, NewBarHasDefaultsAndShowsZeroWithHiddenFill) {
  EXPECT_EQ(g().Max(), 100);
  EXPECT_EQ(g().Min(), 0);
  EXPECT_EQ(g().Value(), 0);
  EXPECT_EQ(label().caption, u"0%");
  EXPECT_FALSE(front().visible);
  EXPECT_TRUE(back().visible);
}

// With Max 3 and Value 1 the share is 1/3, which gives "33%" and a width of 11475 / 3 = 3825.
// Storing the field leaves no log line, so the log starts at the notification.
TEST_F(BarTest, AcceptedLetStoresNotifiesRefreshesAndYieldsInThatOrder) {
  g().Max(3);
  host.log.Clear();
  g().Value(1);
  EXPECT_EQ(g().Value(), 1);
  EXPECT_EQ(Actions(), (Lines{"PropertyChanged \"Value\"", "Label1.Caption = \"33%\"", "pngFront.Visible = True",
                              "pngFront.Width = 3825", "DoEvents"}));
  // 2 / 3 is 66.7%, which shows as "67%".
  g().Value(2);
  EXPECT_EQ(label().caption, u"67%");
}

struct LetCase {
  const char* name;
  // The state that Put sets up before the let under test.
  std::int32_t max, min, value;  // state before the let
  const char* property;
  std::int32_t v;
  bool accepted;
};
void PrintTo(const LetCase& row, std::ostream* os) { *os << row.name; }

class LetRules : public BarTest, public ::testing::WithParamInterface<LetCase> {};

TEST_P(LetRules, AcceptsOrRefusesAgainstTheOtherTwoAsTheyAre) {
  const LetCase& c = GetParam();
  // Put reaches any of these states through accepted lets. The single let after it is the one
  // being checked.
  Put(c.max, c.min, c.value);
  std::string prop = c.property;
  if (prop == "Max") g().Max(c.v);
  if (prop == "Min") g().Min(c.v);
  if (prop == "Value") g().Value(c.v);

  if (c.accepted) {
    // Reads back whichever property the row let.
    std::int32_t now = prop == "Max" ? g().Max() : prop == "Min" ? g().Min() : g().Value();
    EXPECT_EQ(now, c.v);
    EXPECT_EQ(host.log.Count("PropertyChanged \"" + prop + "\""), 1u);
    EXPECT_EQ(host.log.Count("DoEvents"), 1u);
    EXPECT_EQ(host.log.Count("MsgBox \"无效的值\", 0"), 0u);
  } else {
    // The message box is all that happens: no notification, refresh or yield.
    EXPECT_EQ(Actions(), (Lines{"MsgBox \"无效的值\", 0"}));
    EXPECT_EQ(g().Max(), c.max);
    EXPECT_EQ(g().Min(), c.min);
    EXPECT_EQ(g().Value(), c.value);
  }
}

// Each rule is tested at its boundaries: Max > 0, 0 <= Min < Max, and Min <= Value <= Max. The
// rows MaxBelowValueAccepted, MaxBelowMinAccepted and MinAboveValueAccepted show that a let checks
// only its own rule against the present values. A Max of 20 is accepted even with Min 40, because
// AcceptsMax looks only at the sign.
INSTANTIATE_TEST_SUITE_P(Table, LetRules,
                         ::testing::Values(LetCase{"MaxZeroRefused", 100, 0, 0, "Max", 0, false},
                                           LetCase{"MaxNegativeRefused", 100, 0, 0, "Max", -5, false},
                                           LetCase{"MaxOneAccepted", 100, 0, 0, "Max", 1, true},
                                           LetCase{"MaxLargestAccepted", 100, 0, 0, "Max", INT_MAX, true},
                                           LetCase{"MaxBelowValueAccepted", 100, 0, 50, "Max", 10, true},
                                           LetCase{"MaxBelowMinAccepted", 100, 40, 50, "Max", 20, true},
                                           LetCase{"MinNegativeRefused", 100, 0, 0, "Min", -1, false},
                                           LetCase{"MinEqualToMaxRefused", 100, 0, 0, "Min", 100, false},
                                           LetCase{"MinZeroUnderMaxOneAccepted", 1, 0, 0, "Min", 0, true},
                                           LetCase{"MinJustBelowMaxAccepted", 100, 0, 0, "Min", 99, true},
                                           LetCase{"MinAboveValueAccepted", 100, 0, 10, "Min", 60, true},
                                           LetCase{"ValueEqualToMinAccepted", 100, 20, 50, "Value", 20, true},
                                           LetCase{"ValueEqualToMaxAccepted", 100, 20, 50, "Value", 100, true},
                                           LetCase{"ValueBelowMinRefused", 100, 20, 50, "Value", 19, false},
                                           LetCase{"ValueAboveMaxRefused", 100, 20, 50, "Value", 101, false},
                                           LetCase{"SameValueAgainAccepted", 100, 0, 50, "Value", 50, true}),
                         test_support::RowName());

TEST_F(BarTest, OrderOfSetsMatters) {
  // AcceptsMin(500, 100) fails because 500 is not below 100. After Max 1000 the same let passes,
  // so exactly one message box appears.
  g().Min(500);  // Max is still 100
  EXPECT_EQ(g().Min(), 0);
  g().Max(1000);
  g().Min(500);
  EXPECT_EQ(g().Min(), 500);
  EXPECT_EQ(host.log.Count("MsgBox \"无效的值\", 0"), 1u);
}

TEST_F(BarTest, DisplayFollowsValueOverMaxNotTheSpanFromMin) {
  // The share is 20 / 100, so the caption reads "20%" rather than the 0% that (Value - Min) / (Max
  // - Min) would give. The width is 11475 / 5 = 2295.
  Put(100, 20, 20);
  g().Value(20);
  EXPECT_EQ(label().caption, u"20%");
  EXPECT_FLOAT_EQ(front().width, 11475.0f / 5);
}

TEST_F(BarTest, MaxLoweredBelowValueShowsFiveHundredPercent) {
  Put(100, 0, 50);
  // AcceptsMax checks only Max > 0. 50 / 10 = 5 gives "500%" and a fill five times the control's
  // width, 57375.
  g().Max(10);
  EXPECT_EQ(label().caption, u"500%");
  EXPECT_FLOAT_EQ(front().width, 5 * 11475.0f);
}

TEST_F(BarTest, MinRaisedAboveValueLeavesValueAndDisplay) {
  Put(100, 0, 30);
  // Min is accepted above Value, and Value is not clamped. The refresh still shows 30 / 100.
  g().Min(60);
  EXPECT_EQ(g().Value(), 30);
  EXPECT_EQ(label().caption, u"30%");
}

TEST_F(BarTest, ValueZeroHidesTheFillWithoutTouchingItsWidth) {
  Put(100, 0, 40);
  g().Value(40);
  float widthBefore = front().width;
  host.log.Clear();
  // A Value of 0 takes RefreshBar's early return: the fill is hidden and no Width let is sent.
  g().Value(0);
  EXPECT_EQ(Actions(),
            (Lines{"PropertyChanged \"Value\"", "Label1.Caption = \"0%\"", "pngFront.Visible = False", "DoEvents"}));
  EXPECT_FALSE(front().visible);
  EXPECT_EQ(front().width, widthBefore);
}

struct DisplayCase {
  const char* name;
  std::int32_t max, value;
  const char16_t* caption;
  double fraction;  // of the control's width
};
void PrintTo(const DisplayCase& row, std::ostream* os) { *os << row.name; }

class Display : public BarTest, public ::testing::WithParamInterface<DisplayCase> {};

// Put starts from the row's state, and the second Value let refreshes with that state in place.
TEST_P(Display, CaptionAndFillWidth) {
  const auto& c = GetParam();
  Put(c.max, 0, c.value);
  g().Value(c.value);
  EXPECT_EQ(label().caption, c.caption);
  EXPECT_EQ(g().Text(), c.caption);
  EXPECT_TRUE(front().visible);
  EXPECT_FLOAT_EQ(front().width, static_cast<float>(c.fraction * 11475));
}

// 1 / 1000 is 0.1%, which reads "0%", yet the fill is shown at 11.475 because only a Value of 0
// hides it. 1 / 8 is 12.5%, which reads "13%". INT_MAX / INT_MAX is exactly 1.
INSTANTIATE_TEST_SUITE_P(Table, Display,
                         ::testing::Values(DisplayCase{"OneThousandthReadsZeroPercent", 1000, 1, u"0%", 0.001},
                                           DisplayCase{"FullReadsHundred", 1000, 1000, u"100%", 1.0},
                                           DisplayCase{"ThirdRoundsDown", 3, 1, u"33%", 1.0 / 3},
                                           DisplayCase{"TwoThirdsRoundsUp", 3, 2, u"67%", 2.0 / 3},
                                           DisplayCase{"ExactHalfPercentRoundsAway", 8, 1, u"13%", 0.125},
                                           DisplayCase{"LargestRange", INT_MAX, INT_MAX, u"100%", 1.0}),
                         test_support::RowName());

struct FailureCase {
  const char* name;
  const char* member;
  Access access;
  // Value := 1 with Max 4 gives "25%" and a fill width of 11475 / 4 = 2868.75.
  std::vector<std::string> actions;  // what still happens for Value := 1 with Max 4
};
void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }

class StepFailure : public BarTest, public ::testing::WithParamInterface<FailureCase> {};

// host.Fail makes the named member raise error 5. The notification and the yield each run in their
// own PassOver, so a failure there drops only that line. The refresh runs as one PassOver, so a
// failure inside it ends the refresh at that step, and DoEvents still follows. The field is stored
// before any of these steps.
TEST_P(StepFailure, LetPassesOverTheFailingStepAndRefreshStopsAtIt) {
  const auto& c = GetParam();
  Put(4, 0, 0);
  host.Fail(c.member, 5, c.access);
  EXPECT_NO_THROW(g().Value(1));
  EXPECT_EQ(g().Value(), 1);  // stored whatever failed after
  EXPECT_EQ(Actions(), c.actions);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepFailure,
    ::testing::Values(
        FailureCase{"Notification",
                    "UserControl.PropertyChanged",
                    Access::Call,
                    {"Label1.Caption = \"25%\"", "pngFront.Visible = True", "pngFront.Width = 2868.75", "DoEvents"}},
        FailureCase{"Caption", "Label1.Caption", Access::Set, {"PropertyChanged \"Value\"", "DoEvents"}},
        FailureCase{"Visibility",
                    "pngFront.Visible",
                    Access::Set,
                    {"PropertyChanged \"Value\"", "Label1.Caption = \"25%\"", "DoEvents"}},
        FailureCase{"ControlWidth",
                    "UserControl.Width",
                    Access::Get,
                    {"PropertyChanged \"Value\"", "Label1.Caption = \"25%\"", "pngFront.Visible = True", "DoEvents"}},
        FailureCase{"FillWidth",
                    "pngFront.Width",
                    Access::Set,
                    {"PropertyChanged \"Value\"", "Label1.Caption = \"25%\"", "pngFront.Visible = True", "DoEvents"}},
        FailureCase{"Yield",
                    "UserControl.DoEvents",
                    Access::Call,
                    {"PropertyChanged \"Value\"", "Label1.Caption = \"25%\"", "pngFront.Visible = True",
                     "pngFront.Width = 2868.75"}}),
    test_support::RowName());

// With Max 0 refused and the message box failing, PassOver swallows the error and nothing is
// logged. Max keeps 100.
TEST_F(BarTest, FailingMessageBoxStillRefusesQuietly) {
  host.Fail("UserControl.MsgBox", 5);
  EXPECT_NO_THROW(g().Max(0));
  EXPECT_EQ(g().Max(), 100);
  EXPECT_TRUE(Actions().empty());
}

TEST_F(BarTest, OversizedFillWidthIsAnOverflowThatEndsTheRefresh) {
  // A control width near the top of the single range. Put(1, 0, 1) and the first two lets keep the
  // fill width within range: 3e38 / INT_MAX, then 3e38.
  bar->Resize(3.0e38f, 1020);
  Put(1, 0, 1);
  // 2e9 / 1 of a width near the top of the single range does not fit a single.
  g().Max(INT_MAX);
  g().Value(INT_MAX);
  // Max 1 makes the share INT_MAX. The caption has already become INT_MAX * 100 percent when the
  // width conversion raises overflow, so Width is never let and the last set is Visible = True.
  // Each of the three lets still yields once, which makes three DoEvents.
  g().Max(1);
  EXPECT_EQ(g().Max(), 1);
  EXPECT_EQ(label().caption, u"214748364700%");
  EXPECT_EQ(host.log.Count("DoEvents"), 3u);
  EXPECT_EQ(host.log.Only({Action::Set}).back(), "pngFront.Visible = True");
}

TEST_F(BarTest, DoEventsMayReenterTheControlAfterTheLetDidItsWork) {
  // The queued callback runs inside the outer let's DoEvents. By then 40 is stored and shown, so
  // the nested let to 80 is the last word. The widths are 0.4 * 11475 = 4590 and 0.8 * 11475 =
  // 9180.
  host.QueueForDoEvents([&] { g().Value(80); });
  g().Value(40);
  EXPECT_EQ(g().Value(), 80);
  EXPECT_EQ(Actions(),
            (Lines{"PropertyChanged \"Value\"", "Label1.Caption = \"40%\"", "pngFront.Visible = True",
                   "pngFront.Width = 4590", "DoEvents", "PropertyChanged \"Value\"", "Label1.Caption = \"80%\"",
                   "pngFront.Visible = True", "pngFront.Width = 9180", "DoEvents"}));
}

TEST_F(BarTest, RefusedLetDoesNotYield) {
  bool ran = false;
  host.QueueForDoEvents([&] { ran = true; });
  // 101 is above Max 100. The refused let returns before DoEvents, so the queued callback never
  // runs.
  g().Value(101);
  EXPECT_FALSE(ran);
}

// Late binding goes through the class's type information: names, DISPIDs and coercion.
TEST_F(BarTest, DispatchByNameAndDispid) {
  // The name is matched whatever its case, and the string "250" is coerced to 250.
  g().Let("max", Variant::String(u"250"));
  EXPECT_EQ(g().Max(), 250);
  EXPECT_EQ(g().GetIDOfName("Value"), 0x68030000);
  EXPECT_EQ(g().GetIDOfName("Min"), 0x68030001);
  EXPECT_EQ(g().GetIDOfName("Max"), 0x68030002);
  // The Double 2.5 comes back as the Long 2 after ToLong.
  g().Invoke(0x68030000, platform::InvokeKind::PropertyLet, std::vector<Variant>{Variant::Double(2.5)});
  EXPECT_EQ(g().Invoke(0x68030000, platform::InvokeKind::PropertyGet, {}), Variant::Long(2));

  // "Caption" is not a member, "many" does not convert, 3e9 does not fit an int32, Max is a
  // property and not a method, and a get takes no argument. Each call raises before any setter, so
  // Max is still 250 at the end.
  struct Bad {
    std::function<void()> call;
    std::int32_t number;
  } bad[] = {
      {[&] { g().Get("Caption"); }, platform::kNotSupported},
      {[&] { g().Let("Max", Variant::String(u"many")); }, platform::kTypeMismatch},
      {[&] { g().Let("Max", Variant::Double(3e9)); }, platform::kOverflow},
      {[&] { g().Call("Max", {}); }, platform::kNotSupported},
      {[&] { g().Invoke(0x68030000, platform::InvokeKind::PropertyGet, std::vector<Variant>{Variant::Long(1)}); },
       platform::kInvalidCall},
  };
  // A call that returns without throwing fails the test, and the error number must match the row.
  for (const auto& b : bad) {
    try {
      b.call();
      ADD_FAILURE() << "expected error " << b.number;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.number(), b.number) << e.what();
    }
  }
  EXPECT_EQ(g().Max(), 250);
}

}  // namespace
}  // namespace gauge::testing
