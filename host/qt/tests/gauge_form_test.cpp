// The progress bar on a real form: what the widgets show, message boxes, DoEvents, resizing.
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "gauge/gaugelet.h"
#include "host/qt/objects.h"
#include "host/qt/tests/fixture.h"

namespace host::qt::testing {
namespace {

class GaugeFormTest : public FormTest {
 protected:
  QtControl& AddBar(QSizeF extent = {11475, 1020}) {
    return form.Add(
        "bar", [] { return std::make_shared<gauge::Gaugelet>(); }, &window, extent);
  }
  static gauge::Gaugelet& G(QtControl& c) { return c.As<gauge::Gaugelet>(); }
  static QLabel& Label1(QtControl& c) { return *static_cast<QLabel*>(c.widgetOf("Label1")); }
  static QtImage& Image(QtControl& c, std::string_view name) { return dynamic_cast<QtImage&>(c.ObjectNamed(name)); }
};

struct LayoutCase {
  const char* name;
  QSizeF twips;
  QRect control, images, label;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class GaugeLayout : public GaugeFormTest, public ::testing::WithParamInterface<LayoutCase> {};

// 15 twips a pixel; the label is 255 twips high and centred: top (h - 255) / 2.
const LayoutCase kLayouts[] = {
    {"DesignSize", {11475, 1020}, {0, 0, 765, 68}, {0, 0, 765, 68}, {0, 26, 765, 17}},
    {"Small", {3000, 450}, {0, 0, 200, 30}, {0, 0, 200, 30}, {0, 7, 200, 17}},
    {"OddTwips", {1000, 400}, {0, 0, 67, 27}, {0, 0, 67, 27}, {0, 5, 67, 17}},
};

TEST_P(GaugeLayout, ImagesCoverTheControlAndTheLabelIsCentred) {
  const auto& c = GetParam();
  QtControl& bar = AddBar(c.twips);
  EXPECT_EQ(bar.geometry().size(), c.control.size());
  EXPECT_EQ(bar.widgetOf("pngBack")->geometry(), c.images);
  EXPECT_EQ(bar.widgetOf("pngFront")->geometry(), c.images);
  EXPECT_EQ(bar.widgetOf("Label1")->geometry(), c.label);
  EXPECT_FALSE(bar.widgetOf("pngFront")->isVisibleTo(&bar));  // hidden by design until a value
  EXPECT_EQ(Label1(bar).text(), "0%");
}
INSTANTIATE_TEST_SUITE_P(Sizes, GaugeLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& p) { return std::string(p.param.name); });

struct FillCase {
  const char* name;
  std::int32_t max, value;
  const char* caption;
  bool shown;
  int wholeWidth;   // pixels of the fill's rectangle
  int widgetWidth;  // pixels of it inside the control
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class GaugeFill : public GaugeFormTest, public ::testing::WithParamInterface<FillCase> {};

const FillCase kFills[] = {
    {"Quarter", 100, 25, "25%", true, 191, 191},  // 2868.75 twips
    {"Full", 100, 100, "100%", true, 765, 765},
    {"OneThird", 3, 1, "33%", true, 255, 255},
    // Max lowered below Value: the fill is set five times as wide; the widget stays inside.
    {"FiveTimesWider", 10, 50, "500%", true, 3825, 765},
};

TEST_P(GaugeFill, CaptionAndFillWidthFollowTheValue) {
  const auto& c = GetParam();
  QtControl& bar = AddBar();
  if (c.value <= c.max) {
    G(bar).Max(c.max);
    G(bar).Value(c.value);
  } else {
    G(bar).Value(c.value);  // lets check against the others as they are at that moment
    G(bar).Max(c.max);
  }
  EXPECT_EQ(Label1(bar).text(), c.caption);
  EXPECT_EQ(bar.widgetOf("pngFront")->isVisibleTo(&bar), c.shown);
  EXPECT_EQ(Image(bar, "pngFront").whole().width(), c.wholeWidth);
  EXPECT_EQ(bar.widgetOf("pngFront")->width(), c.widgetWidth);
  EXPECT_TRUE(messages.empty());
}
INSTANTIATE_TEST_SUITE_P(Values, GaugeFill, ::testing::ValuesIn(kFills),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GaugeFormTest, ValueZeroHidesTheFillAndKeepsItsWidth) {
  QtControl& bar = AddBar();
  G(bar).Value(25);
  G(bar).Value(0);
  EXPECT_EQ(Label1(bar).text(), "0%");
  EXPECT_FALSE(bar.widgetOf("pngFront")->isVisibleTo(&bar));
  EXPECT_EQ(Image(bar, "pngFront").whole().width(), 191);
}

TEST_F(GaugeFormTest, RefusedValueShowsOneOkBoxTitledWithTheApplicationAndChangesNothing) {
  QtControl& bar = AddBar();
  G(bar).Value(40);
  G(bar).Value(101);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QString::fromUtf8("无效的值"));
  EXPECT_EQ(messages[0].title, "Desklets tests");
  EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(G(bar).Value(), 40);
  EXPECT_EQ(Label1(bar).text(), "40%");
}

TEST_F(GaugeFormTest, PicturesAndTransparentLabelShowOnScreen) {
  QtControl& bar = AddBar();
  Show();
  G(bar).Value(25);
  const QImage shot = bar.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(765, 68));
  // Low rows of both pictures are solid: the fill's blue left of 191 px, the back's green after.
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
  };
  EXPECT_TRUE(near(shot.pixelColor(100, 62), QColor(0x12, 0x60, 0xA2)))
      << shot.pixelColor(100, 62).name().toStdString();
  EXPECT_TRUE(near(shot.pixelColor(400, 62), QColor(0x15, 0xA4, 0x20)))
      << shot.pixelColor(400, 62).name().toStdString();
  // Inside the label's rectangle but away from its centred text the back picture shows through.
  const QColor underLabel = shot.pixelColor(700, 30);
  const QColor backRow = QImage(bar.widgetOf("pngBack")->grab().toImage()).pixelColor(700, 30);
  EXPECT_TRUE(near(underLabel, backRow)) << underLabel.name().toStdString();
  // The caption is drawn light grey around the centre.
  int light = 0;
  for (int x = 340; x < 425; ++x)
    for (int y = 26; y < 43; ++y)
      if (near(shot.pixelColor(x, y), QColor(0xE0, 0xE0, 0xE0))) ++light;
  EXPECT_GT(light, 5);
}

TEST_F(GaugeFormTest, DoEventsRunsQueuedCallsThatReenterTheControl) {
  QtControl& bar = AddBar();
  QTimer::singleShot(0, &window, [&] { G(bar).Value(75); });
  G(bar).Value(50);
  // The queued let ran inside the first let's DoEvents, and its display is the one left.
  EXPECT_EQ(G(bar).Value(), 75);
  EXPECT_EQ(Label1(bar).text(), "75%");
  std::vector<std::string> changes;
  for (const auto& t : trace)
    if (t.find("PropertyChanged") != std::string::npos) changes.push_back(t);
  EXPECT_EQ(changes, (std::vector<std::string>{"bar: PropertyChanged \"Value\"", "bar: PropertyChanged \"Value\""}));
}

// A queued call that deletes the control runs inside the let's DoEvents; the let then touches
// neither the control nor its constituents (ASan reports any read of them in CI).
TEST_F(GaugeFormTest, ControlDeletedByAQueuedCallDuringItsLetIsNotTouchedAgain) {
  QPointer<QtControl> bar = &AddBar();
  std::shared_ptr<UserControl> kept = bar->shared();  // a client's reference outlives the form's
  QTimer::singleShot(0, bar, [b = bar.data()] { delete b; });
  G(*bar).Value(50);
  EXPECT_TRUE(bar.isNull());
  EXPECT_EQ(dynamic_cast<gauge::Gaugelet&>(*kept).Value(), 50);
  EXPECT_TRUE(errors.empty());
}

TEST_F(GaugeFormTest, ASizeFromOutsideIsDeliveredAsResizeInTwips) {
  QtControl& bar = AddBar();
  Show();
  G(bar).Value(50);
  trace.clear();
  bar.resize(600, 40);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace[0], "bar: Resize 9000 x 600");
  EXPECT_FLOAT_EQ(bar.Width(), 9000);
  EXPECT_EQ(bar.widgetOf("Label1")->geometry(), QRect(0, 12, 600, 17));  // (600 - 255) / 2 = 172.5
  // The resize ends with a refresh: the fill is half the new width, not the whole of it.
  EXPECT_EQ(bar.widgetOf("pngBack")->geometry(), QRect(0, 0, 600, 40));
  EXPECT_EQ(bar.widgetOf("pngFront")->geometry(), QRect(0, 0, 300, 40));
}

}  // namespace
}  // namespace host::qt::testing
