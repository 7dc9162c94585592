// The progress bar widget through its Qt interface: properties, NOTIFY signals, refusals, saved
// state, accessibility.
#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <string_view>
#include <utility>
#include <vector>

#include "gauge/identity.h"
#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

using gauge::kKeyMax;
using gauge::kKeyMin;
using gauge::kKeyValue;

// A saved state is the one control block of a form file.
QByteArray BarState(const QByteArray& entries) {
  return QByteArray("desklets-form 1\ncontrol g Gaugekit.Gaugelet\n") + entries + "end\n";
}

class GaugeletWidgetTest : public WidgetTest {
 protected:
  GaugeletWidget bar{host};
  QSignalSpy maximumSpy{&bar, &GaugeletWidget::maximumChanged};
  QSignalSpy minimumSpy{&bar, &GaugeletWidget::minimumChanged};
  QSignalSpy valueSpy{&bar, &GaugeletWidget::valueChanged};
};

TEST_F(GaugeletWidgetTest, StartsAtTheControlsDefaults) {
  EXPECT_EQ(bar.maximum(), 100);
  EXPECT_EQ(bar.minimum(), 0);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_FALSE(bar.sizeHint().isEmpty());
}

TEST_F(GaugeletWidgetTest, AcceptedSetsNotifyOnceWithTheNewValue) {
  bar.setMaximum(250);
  bar.setMinimum(10);
  bar.setValue(40);
  ASSERT_EQ(maximumSpy.count(), 1);
  EXPECT_EQ(maximumSpy[0][0].toInt(), 250);
  ASSERT_EQ(minimumSpy.count(), 1);
  EXPECT_EQ(minimumSpy[0][0].toInt(), 10);
  ASSERT_EQ(valueSpy.count(), 1);
  EXPECT_EQ(valueSpy[0][0].toInt(), 40);
  EXPECT_EQ(bar.value(), 40);
  EXPECT_EQ(bar.text(), "16%");  // value / maximum, not the share of the span from minimum
  EXPECT_EQ(doEvents, 3);        // each accepted set ends with DoEvents
  EXPECT_TRUE(messages.isEmpty());
}

// The control takes a set of the value it has like any other (it refreshes and yields); the
// property did not change, and its signal does not fire.
// A set to the value the bar has changes nothing and runs no let: no signal, no DoEvents.
TEST_F(GaugeletWidgetTest, SetOfTheSameValueSignalsNothing) {
  bar.setValue(40);
  bar.setValue(40);
  bar.setMaximum(100);
  bar.setMinimum(0);
  bar.setRange(0, 100);
  EXPECT_EQ(valueSpy.count(), 1);
  EXPECT_EQ(doEvents, 1);
}

TEST_F(GaugeletWidgetTest, PropertiesGoThroughTheMetaObject) {
  ASSERT_TRUE(bar.setProperty("maximum", 500));
  ASSERT_TRUE(bar.setProperty("value", 125));
  EXPECT_EQ(bar.property("value").toInt(), 125);
  EXPECT_EQ(valueSpy.count(), 1);
  EXPECT_EQ(bar.text(), "25%");
}

// A slot that reads the bar sees what the control shows after the set, not halfway through it.
TEST_F(GaugeletWidgetTest, SignalComesAfterTheDisplayIsUpdated) {
  QString shownInSlot;
  QObject::connect(&bar, &GaugeletWidget::valueChanged, [&] { shownInSlot = bar.text(); });
  bar.setValue(33);
  EXPECT_EQ(shownInSlot, "33%");
}

struct Refusal {
  const char* name;
  int maximum, minimum;  // set first, accepted
  const char* property;
  int refused;
  friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

class RefusedValue : public GaugeletWidgetTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedValue, ShowsTheMessageBoxAndChangesNothing) {
  const Refusal& r = GetParam();
  bar.setMaximum(r.maximum);
  bar.setMinimum(r.minimum);
  bar.setValue(r.minimum);
  maximumSpy.clear();
  minimumSpy.clear();
  valueSpy.clear();
  const QByteArray before = bar.saveState();
  const QString shown = bar.text();
  const int doEventsBefore = doEvents;

  ASSERT_TRUE(bar.setProperty(r.property, r.refused));

  EXPECT_EQ(messages, QStringList{QString::fromUtf8("无效的值")});
  EXPECT_EQ(maximumSpy.count() + minimumSpy.count() + valueSpy.count(), 0);
  EXPECT_EQ(bar.saveState(), before);
  EXPECT_EQ(bar.text(), shown);
  EXPECT_EQ(doEvents, doEventsBefore);
  EXPECT_TRUE(errors.isEmpty());  // a refusal is no error
}

INSTANTIATE_TEST_SUITE_P(Gaugelet, RefusedValue,
                         ::testing::Values(Refusal{"ValueAboveMaximum", 100, 0, "value", 101},
                                           Refusal{"ValueBelowMinimum", 100, 10, "value", 9},
                                           Refusal{"MaximumZero", 100, 0, "maximum", 0},
                                           Refusal{"MinimumNegative", 100, 0, "minimum", -1},
                                           Refusal{"MinimumEqualToMaximum", 100, 0, "minimum", 100}),
                         [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

TEST_F(GaugeletWidgetTest, SavedStateRestoresIntoAnotherBar) {
  bar.setMaximum(250);
  bar.setValue(40);
  const QByteArray state = bar.saveState();
  EXPECT_TRUE(state.startsWith("desklets-form 1\n")) << state.toStdString();
  EXPECT_TRUE(state.contains("Gaugekit.Gaugelet")) << state.toStdString();

  GaugeletWidget other(host);
  QSignalSpy otherMaximum(&other, &GaugeletWidget::maximumChanged);
  QSignalSpy otherMinimum(&other, &GaugeletWidget::minimumChanged);
  QSignalSpy otherValue(&other, &GaugeletWidget::valueChanged);
  QString error;
  ASSERT_TRUE(other.restoreState(state, &error)) << error.toStdString();
  EXPECT_EQ(other.maximum(), 250);
  EXPECT_EQ(other.minimum(), 0);
  EXPECT_EQ(other.value(), 40);
  EXPECT_EQ(other.text(), "16%");
  // Signals for what changed, and only for that.
  EXPECT_EQ(otherMaximum.count(), 1);
  EXPECT_EQ(otherMinimum.count(), 0);
  ASSERT_EQ(otherValue.count(), 1);
  EXPECT_EQ(otherValue[0][0].toInt(), 40);
}

TEST_F(GaugeletWidgetTest, BadStateChangesNothing) {
  bar.setMaximum(250);
  bar.setValue(40);
  const QByteArray before = bar.saveState();
  FieldletWidget field(host);
  const struct {
    const char* name;
    QByteArray state;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty"},
      {"not a form", "hello\n", "not a form file"},
      {"bad value", BarState(SavedEntry(gauge::kKeyValue, "long forty")), "line 3"},
      {"two controls", "desklets-form 1\ncontrol a Gaugekit.Gaugelet\nend\ncontrol b Gaugekit.Gaugelet\nend\n",
       "holds 2"},
      {"another control", field.saveState(), "Fieldkit.Fieldlet"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(bar.restoreState(c.state, &error)) << c.name;
    EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
    EXPECT_EQ(bar.saveState(), before) << c.name;
  }
  EXPECT_EQ(valueSpy.count(), 1);  // the one set above
}

struct RestoreCase {
  const char* name;
  std::vector<std::pair<std::string_view, const char*>> entries;  // key, then type and value
  bool restored;
  int maximum, minimum, value;  // when restored
  std::string_view reasonKey;   // in the error, when refused, followed by the rest of the reason
  const char* reason;
  friend void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

  QByteArray State() const {
    QByteArray state;
    for (const auto& [key, typeAndValue] : entries) state += SavedEntry(key, typeAndValue);
    return BarState(state);
  }
  QString Reason() const {
    return QString::fromUtf8(reasonKey.data(), static_cast<qsizetype>(reasonKey.size())) + reason;
  }
};

class BarRestore : public GaugeletWidgetTest, public ::testing::WithParamInterface<RestoreCase> {};

// Every state that accepted sets can reach restores; one that none can reach changes nothing.
TEST_P(BarRestore, RestoresReachableStatesAndRefusesTheOthers) {
  const RestoreCase& c = GetParam();
  bar.setMaximum(250);
  bar.setValue(40);
  const QByteArray before = bar.saveState();
  valueSpy.clear();
  QString error;
  EXPECT_EQ(bar.restoreState(c.State(), &error), c.restored) << error.toStdString();
  if (c.restored) {
    EXPECT_EQ(bar.maximum(), c.maximum);
    EXPECT_EQ(bar.minimum(), c.minimum);
    EXPECT_EQ(bar.value(), c.value);
    GaugeletWidget copy(host);  // and what it restored saves as it was given
    ASSERT_TRUE(copy.restoreState(bar.saveState()));
    EXPECT_EQ(copy.saveState(), bar.saveState());
  } else {
    EXPECT_TRUE(error.contains(c.Reason())) << error.toStdString();
    EXPECT_EQ(bar.saveState(), before);
    EXPECT_EQ(valueSpy.count() + maximumSpy.count() + minimumSpy.count(), 1);  // the one set above
  }
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gaugelet, BarRestore,
    ::testing::Values(
        RestoreCase{"ValueAboveMaximum", {{kKeyMax, "long 10"}, {kKeyValue, "long 50"}}, true, 10, 0, 50, {}, ""},
        RestoreCase{"MinimumAboveValue", {{kKeyMin, "long 60"}, {kKeyValue, "long 20"}}, true, 100, 60, 20, {}, ""},
        RestoreCase{"ValueLeftOutIsTheMinimum", {{kKeyMin, "long 30"}}, true, 100, 30, 30, {}, ""},
        RestoreCase{"WholeDouble", {{kKeyMax, "double 300"}}, true, 300, 0, 0, {}, ""},
        RestoreCase{"MaximumZero", {{kKeyMax, "long 0"}}, false, 0, 0, 0, kKeyMax, " is 0"},
        RestoreCase{"MaximumNegative", {{kKeyMax, "integer -3"}}, false, 0, 0, 0, kKeyMax, " is -3"},
        RestoreCase{
            "MinimumNegative", {{kKeyMin, "long -1"}, {kKeyValue, "long 5"}}, false, 0, 0, 0, kKeyMin, " is -1"},
        RestoreCase{"ValueNegative", {{kKeyValue, "long -5"}}, false, 0, 0, 0, kKeyValue, " is -5"},
        RestoreCase{"MaximumAsText", {{kKeyMax, "string \"200\""}}, false, 0, 0, 0, kKeyMax, " is a String"},
        RestoreCase{"ValueFraction", {{kKeyValue, "double 2.5"}}, false, 0, 0, 0, kKeyValue, " is not a whole"},
        RestoreCase{"ValueNaN", {{kKeyValue, "double nan"}}, false, 0, 0, 0, kKeyValue, " is not a whole"},
        RestoreCase{"ValueBeyond32Bits", {{kKeyValue, "double 3e9"}}, false, 0, 0, 0, kKeyValue, " is not a whole"}),
    [](const ::testing::TestParamInfo<RestoreCase>& row) { return std::string(row.param.name); });

struct RangeCase {
  const char* name;
  int maximum, minimum, value;  // the state before, reached by accepted sets
  int newMinimum, newMaximum;
  bool accepted;
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
};

class BarSetRange : public GaugeletWidgetTest, public ::testing::WithParamInterface<RangeCase> {};

// setRange reaches any range within the rules from any state in one call, or shows the message
// box once and changes nothing.
TEST_P(BarSetRange, ReachesAnyValidRangeOrRefusesOnce) {
  const RangeCase& c = GetParam();
  bar.setMaximum(std::max(c.maximum, c.value));
  bar.setMinimum(0);
  bar.setValue(c.value);
  bar.setMaximum(c.maximum);
  bar.setMinimum(c.minimum);
  ASSERT_EQ(bar.maximum(), c.maximum);
  ASSERT_EQ(bar.minimum(), c.minimum);
  ASSERT_TRUE(messages.isEmpty());
  const QByteArray before = bar.saveState();
  maximumSpy.clear();
  minimumSpy.clear();
  valueSpy.clear();

  bar.setRange(c.newMinimum, c.newMaximum);

  if (c.accepted) {
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(bar.minimum(), c.newMinimum);
    EXPECT_EQ(bar.maximum(), c.newMaximum);
    EXPECT_EQ(maximumSpy.count(), c.newMaximum != c.maximum ? 1 : 0);
    EXPECT_EQ(minimumSpy.count(), c.newMinimum != c.minimum ? 1 : 0);
  } else {
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("无效的值")});
    EXPECT_EQ(bar.saveState(), before);
    EXPECT_EQ(maximumSpy.count() + minimumSpy.count(), 0);
  }
  EXPECT_EQ(bar.value(), c.value);
  EXPECT_EQ(valueSpy.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Gaugelet, BarSetRange,
                         ::testing::Values(RangeCase{"UpAboveTheOldMaximum", 100, 0, 50, 500, 1000, true},
                                           RangeCase{"DownBelowTheOldMinimum", 1000, 500, 700, 0, 10, true},
                                           RangeCase{"FromAMaximumBelowTheMinimum", 10, 5, 7, 20, 30, true},
                                           RangeCase{"Unchanged", 100, 0, 0, 0, 100, true},
                                           RangeCase{"MinimumEqualToMaximum", 100, 0, 0, 50, 50, false},
                                           RangeCase{"MinimumAboveMaximum", 100, 0, 0, 60, 50, false},
                                           RangeCase{"NegativeMinimum", 100, 0, 0, -1, 50, false},
                                           RangeCase{"MaximumZero", 100, 0, 0, 0, 0, false}),
                         [](const ::testing::TestParamInfo<RangeCase>& row) { return std::string(row.param.name); });

// A modest, stable size from the font, as QProgressBar's: neither the design size nor the size
// the bar has.
TEST_F(GaugeletWidgetTest, SizeHintComesFromTheFontAndStaysPut) {
  const QSize hint = bar.sizeHint();
  EXPECT_NE(hint, QSize(765, 68));
  bar.resize(900, 120);
  EXPECT_EQ(bar.sizeHint(), hint);
  const QFontMetrics metrics(Constituent<QLabel>(bar, gauge::kTextLabelName)->font());
  EXPECT_GT(hint.height(), metrics.height());
  EXPECT_LT(hint.height(), 2 * metrics.height());
  EXPECT_GT(hint.width(), 3 * hint.height());
}

TEST_F(GaugeletWidgetTest, AccessibleAsAProgressBar) {
  bar.setMaximum(200);
  bar.setMinimum(20);
  bar.setValue(50);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::ProgressBar);
  EXPECT_EQ(a->text(QAccessible::Value), "25%");
  QAccessibleValueInterface* v = a->valueInterface();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->currentValue().toInt(), 50);
  EXPECT_EQ(v->minimumValue().toInt(), 20);
  EXPECT_EQ(v->maximumValue().toInt(), 200);
}

// The fill on screen, by pixels: after a show or a resize it covers value / maximum of the width
// (30% here), in logical pixels and on a screen of any density (ctest runs these at 2x too).
struct FillCase {
  const char* name;
  bool valueBeforeShow;
  std::vector<QSize> resizes;  // of the window, one after the other once shown
  friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class FillAfterResize : public WidgetTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillAfterResize, FillCoversValueOverMaximumOfTheWidth) {
  const FillCase& c = GetParam();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* shown = new GaugeletWidget(host);
  layout->addWidget(shown);
  window.resize(400, 40);
  if (c.valueBeforeShow) shown->setValue(30);
  window.show();
  QCoreApplication::processEvents();
  if (!c.valueBeforeShow) shown->setValue(30);
  for (const QSize& size : c.resizes) {
    window.resize(size);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(shown->size(), window.size());

  const QImage shot = shown->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  // The lowest rows of both pictures are solid: the fill blue, the back green.
  const int row = static_cast<int>((shown->height() - 2) * ratio);
  int blue = 0;
  for (int x = 0; x < shot.width(); ++x) {
    const QColor px = shot.pixelColor(x, row);
    if (px.blue() > px.green()) ++blue;
  }
  const double expected = 0.3 * shown->width() * ratio;
  EXPECT_NEAR(blue, expected, ratio + 0.5) << "bar " << shown->width() << " px wide at " << ratio << "x";
  EXPECT_EQ(shown->text(), "30%");
  EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gaugelet, FillAfterResize,
    ::testing::Values(FillCase{"ValueSetBeforeShow", true, {}}, FillCase{"ValueSetAfterShow", false, {}},
                      FillCase{"ValueSetBeforeShowThenWider", true, {QSize(600, 50)}},
                      FillCase{"ValueSetAfterShowThenNarrowerThenWider", false, {QSize(300, 40), QSize(700, 60)}}),
    [](const ::testing::TestParamInfo<FillCase>& row) { return std::string(row.param.name); });

TEST_F(GaugeletWidgetTest, DefaultHostServesWidgetsMadeWithoutOne) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* plain = new GaugeletWidget;
  layout->addWidget(plain);
  plain->setValue(60);
  EXPECT_EQ(plain->value(), 60);
  EXPECT_EQ(plain->text(), "60%");
}

}  // namespace
}  // namespace desklets::testing
