// Constituents that only draw (image, label, line) have no widget of their own: the control's one
// widget draws them and hands a label its clicks. What shows and what the control hears is what it
// was when each had a widget: the same control is compared with itself after GiveWidgets.
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <map>

#include "field/fieldlet.h"
#include "gauge/gaugelet.h"
#include "host/qt/tests/fixture.h"

namespace host::qt::testing {
namespace {

class WindowlessTest : public FormTest {
 protected:
  QtControl& AddBar(const std::string& name, QSizeF twips = {11475, 1020}) {
    return form.Add(
        name, [] { return std::make_shared<gauge::Gaugelet>(); }, &window, twips);
  }
  QtControl& AddField(const std::string& name, QSizeF twips = {3000, 300}) {
    return form.Add(
        name, [] { return std::make_shared<field::Fieldlet>(); }, &window, twips);
  }
  static gauge::Gaugelet& G(QtControl& c) { return c.As<gauge::Gaugelet>(); }
  static field::Fieldlet& F(QtControl& c) { return c.As<field::Fieldlet>(); }

  static QImage Painted(QtControl& c, qreal ratio) {
    QImage out(c.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    c.render(&out);
    return out;
  }
  // The pixels of the control drawn windowless, against the same control with widgets.
  static int ChangedByWidgets(QtControl& c, qreal ratio) {
    const QImage windowless = Painted(c, ratio);
    c.GiveWidgets();
    const QImage widgets = Painted(c, ratio);
    if (windowless.size() != widgets.size()) return -1;
    int different = 0;
    for (int y = 0; y < widgets.height(); ++y)
      for (int x = 0; x < widgets.width(); ++x) different += windowless.pixel(x, y) != widgets.pixel(x, y);
    return different;
  }
  std::vector<std::string> Handled(const std::string& control) const {
    std::vector<std::string> handled;
    for (const auto& line : trace)
      if (line.rfind(control + ": Lb_", 0) == 0) handled.push_back(line.substr(control.size() + 2));
    return handled;
  }
};

TEST_F(WindowlessTest, ABarAndAFieldHaveWidgetsOnlyForTheirEditors) {
  QtControl& bar = AddBar("bar");
  QtControl& field = AddField("field");
  Show();
  EXPECT_TRUE(bar.findChildren<QWidget*>().isEmpty());
  const auto children = field.findChildren<QWidget*>();
  ASSERT_EQ(children.size(), 1);  // the text box; the date picker is made when first needed
  EXPECT_NE(qobject_cast<QLineEdit*>(children[0]), nullptr);
}

struct BarCase {
  const char* name;
  QSizeF twips;
  std::int32_t max, value;
  bool enabled;
};

TEST_F(WindowlessTest, ABarLooksAsItDidWithAWidgetForEachConstituent) {
  const BarCase cases[] = {
      {"Empty", {11475, 1020}, 100, 0, true},
      {"Half", {11475, 1020}, 100, 50, true},
      {"Full", {11475, 1020}, 100, 100, true},
      {"SmallOneThird", {3000, 450}, 3, 1, true},
      {"LowerThanItsLabel", {6000, 150}, 100, 40, true},
      {"FillFiveTimesWider", {6000, 600}, 10, 50, true},
      {"Disabled", {6000, 600}, 100, 70, false},
  };
  Show();
  for (const BarCase& c : cases) {
    for (const qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(ratio));
      auto bar = std::unique_ptr<QtControl>(&AddBar(c.name, c.twips));
      if (c.value > c.max) {
        G(*bar).Value(c.value);
        G(*bar).Max(c.max);
      } else {
        G(*bar).Max(c.max);
        G(*bar).Value(c.value);
      }
      bar->setEnabled(c.enabled);
      EXPECT_EQ(ChangedByWidgets(*bar, ratio), 0);
    }
  }
}

struct FieldCase {
  const char* name;
  const char16_t* caption;
  std::int32_t backColor;
  std::int32_t fontSize;
  bool enabled;
};

TEST_F(WindowlessTest, AFieldLooksAsItDidWithAWidgetForItsLabelAndLine) {
  const FieldCase cases[] = {
      {"Empty", u"", 0x00FFFFFF, 9, true},
      {"Caption", u"名字 Name", 0x00FFFFFF, 9, true},
      {"ColouredLarger", u"Wide caption that runs past the end", 0x0080C0FF, 14, true},
      {"SystemColour", u"abc", static_cast<std::int32_t>(0x80000005), 9, true},
      {"RightToLeft", u"\u05e9\u05dc\u05d5\u05dd", 0x00FFFFFF, 9, true},
      {"Disabled", u"Name", 0x00FFFFFF, 9, false},
  };
  Show();
  for (const FieldCase& c : cases) {
    for (const qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(ratio));
      auto field = std::unique_ptr<QtControl>(&AddField(c.name));
      F(*field).Caption(c.caption);
      F(*field).BackColor(c.backColor);
      F(*field).FontSize(c.fontSize);
      field->setEnabled(c.enabled);
      EXPECT_EQ(ChangedByWidgets(*field, ratio), 0);
    }
  }
}

// A caption that a QLabel takes for markup is shown by a QLabel, as before.
TEST_F(WindowlessTest, ACaptionThatLooksLikeMarkupGetsALabelWidget) {
  QtControl& field = AddField("field");
  Show();
  F(field).Caption(u"plain");
  EXPECT_TRUE(field.findChildren<QLabel*>().isEmpty());
  F(field).Caption(u"<b>bold</b>");
  const auto labels = field.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "<b>bold</b>");
  EXPECT_EQ(labels[0]->objectName(), "Lb");
}

struct Gesture {
  const char* name;
  std::function<void(QWidget*, QPoint)> act;
  int events;  // the label's events the control hears (Click, DblClick)
};

// The same clicks on a windowless label and on its widget reach the control as the same events;
// a click on the control outside the label reaches none.
TEST_F(WindowlessTest, ClicksOnAWindowlessLabelAreTheLabels) {
  const Gesture gestures[] = {
      {"Click", [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }, 1},
      {"DoubleClick", [](QWidget* w, QPoint at) { QTest::mouseDClick(w, Qt::LeftButton, {}, at); }, 1},
      {"RightClick", [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::RightButton, {}, at); }, 0},
      {"PressOnItReleaseOutside",
       [](QWidget* w, QPoint at) {
         QTest::mousePress(w, Qt::LeftButton, {}, at);
         QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(0, 40));
       },
       0},
  };
  Show();
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    auto windowless = std::unique_ptr<QtControl>(&AddField("a", {3000, 600}));
    auto widgets = std::unique_ptr<QtControl>(&AddField("b", {3000, 600}));
    windowless->move(0, 0);
    widgets->move(0, 60);
    F(*windowless).Locked(-1);  // the label keeps the clicks: no editor opens over it
    F(*widgets).Locked(-1);
    QWidget* label = widgets->widgetOf("Lb");
    std::map<std::string, int> heard;
    host.onHandled = [&heard](QtControl& c) { ++heard[c.name()]; };
    trace.clear();
    g.act(windowless.get(), QPoint(50, 10));
    g.act(label, QPoint(50, 8));  // the label lies 2 pixels lower
    EXPECT_EQ(Handled("a"), Handled("b"));
    EXPECT_EQ(heard["a"], g.events);
    EXPECT_EQ(heard["b"], g.events);
    host.onHandled = nullptr;
  }
}

TEST_F(WindowlessTest, AClickOnAWindowlessLabelOpensTheEditor) {
  QtControl& field = AddField("field");
  Show();
  QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(20, 10));
  QWidget* box = field.findChild<QLineEdit*>("Txt");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisibleTo(&window));
  EXPECT_EQ(QApplication::focusWidget(), box);
  EXPECT_TRUE(field.findChildren<QLabel*>().isEmpty());
}

// A bar's set with its DoEvents paints that bar, now, and no other control in the window: a
// window of many bars costs no more per set than one of one.
TEST_F(WindowlessTest, DoEventsPaintsWhatChangedNotTheWholeWindow) {
  QtControl& left = AddBar("left", {3000, 300});
  QtControl& right = AddBar("right", {3000, 300});
  right.move(300, 0);
  Show();
  std::map<QObject*, int> paints;
  struct Counter : QObject {
    explicit Counter(std::map<QObject*, int>& seen) : seen_(seen) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++seen_[watched];
      return false;
    }
    std::map<QObject*, int>& seen_;
  } counter(paints);
  left.installEventFilter(&counter);
  right.installEventFilter(&counter);
  G(left).Value(40);  // its let's DoEvents shows it before the set returns
  EXPECT_EQ(paints[&left], 1);
  EXPECT_EQ(paints[&right], 0);
}

}  // namespace
}  // namespace host::qt::testing
