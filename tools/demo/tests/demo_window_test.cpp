// The demo's window as a user meets it: the bar's value everywhere it shows, the name field's
// caption, the event log, message boxes that answer themselves, and a layout that fits.
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "field/fieldlet.h"
#include "field/identity.h"
#include "gauge/gaugelet.h"
#include "tools/demo/demo_window.h"
#include "tools/demo/sample.h"

// Qt's strings as text in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace demo {
namespace {

using host::qt::QtControl;

std::string S(const QString& s) { return s.toStdString(); }

// Counts the message boxes that stayed up until the event loop ran, which is what a box waiting
// for a person does, and closes them so that the test goes on and fails instead of hanging.
class ModalWatch : public QObject {
 public:
  ModalWatch() { qApp->installEventFilter(this); }
  ~ModalWatch() override { qApp->removeEventFilter(this); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  int waited = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(watched))
        QTimer::singleShot(0, box, [this, box] {
          if (!box->isVisible()) return;
          ++waited;
          box->reject();
        });
    return false;
  }
};

class DemoTest : public ::testing::Test {
 protected:
  explicit DemoTest(bool trace = false) : window(trace) {
    window.AnswerBoxesWith(AnswerWithDefaultButton);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
  }

  QtControl& Control(const char* name) { return *window.form().Find(name); }
  QLabel& Lb(const char* name) { return *static_cast<QLabel*>(Control(name).widgetOf(field::kLabelName)); }
  QLineEdit& Txt(const char* name) { return *static_cast<QLineEdit*>(Control(name).widgetOf(field::kTextBoxName)); }
  QString BarCaption() { return static_cast<QLabel*>(Control("progress").widgetOf(gauge::kTextLabelName))->text(); }

  // Puts the bar at a value through the slider, as a user would.
  void SlideTo(int value) { window.slider()->setValue(value); }
  void TypeIntoNumberBox(int value) {
    QSpinBox& box = *window.numberBox();
    box.selectAll();
    QTest::keyClicks(&box, QString::number(value));
  }

  // The log lines added by `action`.
  template <class F>
  QStringList LogOf(F action) {
    const auto before = window.LogLines().size();
    action();
    return window.LogLines().mid(before);
  }

  DemoWindow window;
};

// ---- the bar's value: slider, number box and bar agree after every attempt ----

struct ValueCase {
  const char* name;
  int typed;     // into the number box, then "Set value"; 0 clicks "Try 150" instead
  int expected;  // the bar's value afterwards, from 60
  bool refused;
};
const ValueCase kValueCases[] = {
    {"Taken", 30, 30, false},
    {"AboveMaxRefused", 150, 60, true},
    {"BelowMinRefused", -5, 60, true},
    {"TryButtonRefused", 0, 60, true},
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class DemoValue : public DemoTest, public ::testing::WithParamInterface<ValueCase> {};

// The fault: after a refused 150 the number box went on saying 150 while the bar showed 60.
TEST_P(DemoValue, NumberBoxSliderAndBarShowTheSameValue) {
  const ValueCase& c = GetParam();
  SlideTo(60);
  ASSERT_EQ(window.Bar().Value(), 60);
  if (c.typed == 0) {
    QTest::mouseClick(window.refusedButton(), Qt::LeftButton);
  } else {
    TypeIntoNumberBox(c.typed);
    QTest::mouseClick(window.setButton(), Qt::LeftButton);
  }
  EXPECT_EQ(window.Bar().Value(), c.expected);
  EXPECT_EQ(window.numberBox()->value(), c.expected);
  EXPECT_EQ(window.numberBox()->text(), QString::number(c.expected));
  EXPECT_EQ(window.slider()->value(), c.expected);
  EXPECT_EQ(S(BarCaption()), std::to_string(c.expected) + "%");
  EXPECT_EQ(window.boxes().size(), c.refused ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Demo, DemoValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DemoTest, ALoadedFormSetsTheSliderAndTheNumberBox) {
  QTemporaryDir dir;
  const QString path = dir.filePath("form.dsk");
  SlideTo(70);
  ASSERT_TRUE(window.SaveForm(path).isEmpty());
  SlideTo(10);
  ASSERT_TRUE(window.LoadForm(path).isEmpty());
  EXPECT_EQ(window.Bar().Value(), 70);
  EXPECT_EQ(window.numberBox()->value(), 70);
  EXPECT_EQ(window.slider()->value(), 70);
}

// ---- message boxes never wait for a person ----

// The fault: a box came up modally and the screenshot run hung until someone pressed OK.
TEST_F(DemoTest, ARefusedValuesBoxIsAnsweredRecordedAndPictured) {
  ModalWatch watch;
  SlideTo(60);
  const QStringList log = LogOf([&] { QTest::mouseClick(window.refusedButton(), Qt::LeftButton); });
  QCoreApplication::processEvents();  // where a box still up would be found
  EXPECT_EQ(watch.waited, 0);
  ASSERT_EQ(window.boxes().size(), 1u);
  const ShownBox& box = window.boxes()[0];
  EXPECT_EQ(S(box.title), "Desklets demo");
  EXPECT_EQ(S(box.text), "无效的值");
  EXPECT_EQ(S(box.answer), "OK");
  EXPECT_EQ(S(box.after), "\"Try 150\" was clicked");
  EXPECT_FALSE(box.picture.isNull());
  EXPECT_GT(box.picture.width(), 50);
  EXPECT_EQ(log, QStringList{"progress: Value 150 refused with the message box \"无效的值\", answered OK; "
                             "the bar stays at 60 (60%)"});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DemoTest, TheSampleShowsARefusedValueAValueAndATypedName) {
  ModalWatch watch;
  ShowSample(window);
  EXPECT_EQ(watch.waited, 0);
  ASSERT_EQ(window.boxes().size(), 1u);
  EXPECT_EQ(S(window.boxes()[0].text), "无效的值");
  const QStringList shown = window.Describe();
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(S(shown[0]), "progress bar: shows 60% (Value 60, Min 0, Max 100)");
  EXPECT_EQ(S(shown[1]), "name field: shows \"张三 Zhang\"");
  EXPECT_TRUE(shown[2].startsWith("date field: editing, the date picker shows ")) << S(shown[2]);
  // One line an event: a click that reached the label twice, or a key that went elsewhere, shows.
  QStringList typed;
  const struct {
    const char* key;
    int ascii;
    int code;  // 0: from an input method, no KeyUp
    const char* text;
  } keys[] = {{"张", 24352, 0, "张"},      {"三", 19977, 0, "张三"},    {" ", 32, 32, "张三 "},
              {"Z", 90, 90, "张三 Z"},     {"h", 104, 72, "张三 Zh"},   {"a", 97, 65, "张三 Zha"},
              {"n", 110, 78, "张三 Zhan"}, {"g", 103, 71, "张三 Zhang"}};
  for (const auto& k : keys) {
    typed << QString("name: KeyPress KeyAscii %1 (\"%2\")").arg(k.ascii).arg(k.key)
          << QString("name: TextChange, the text is now \"%1\"").arg(k.text);
    if (k.code != 0) typed << QString("name: KeyUp KeyCode %1, Shift 0").arg(k.code);
  }
  EXPECT_EQ(window.LogLines(),
            QStringList({"progress: Value 150 refused with the message box \"无效的值\", answered OK; "
                         "the bar stays at 0 (0%)",
                         "progress: Value set to 60; the bar shows 60%"}) +
                typed);
}

// ---- the name field: the application's handler keeps the caption on the typed text ----

// The fault: the typed name vanished when the focus left, because nothing set the caption.
TEST_F(DemoTest, TheNamesCaptionFollowsTheTypedTextThroughTextChange) {
  QTest::mouseClick(&Lb("name"), Qt::LeftButton);
  ASSERT_TRUE(Txt("name").hasFocus());
  QTest::keyClicks(&Txt("name"), "Zhang");
  QTest::mouseClick(&Lb("date"), Qt::LeftButton);  // the focus leaves the name
  EXPECT_FALSE(Txt("name").isVisibleTo(&window));
  EXPECT_EQ(S(Lb("name").text()), "Zhang");
  EXPECT_EQ(window.Name().Caption(), u"Zhang");

  // Emptied, the field shows its prompt again rather than nothing to click on.
  window.Name().Text(u"");
  EXPECT_EQ(Lb("name").text(), QString::fromStdU16String(DemoWindow::kNamePrompt));
}

// The picker raises no event for a new date; the application reads it when the focus moves on.
TEST_F(DemoTest, ANewDateIsLoggedWhenTheFocusMovesOn) {
  QTest::mouseClick(&Lb("date"), Qt::LeftButton);
  window.Date().setDate(u"2025-01-02");
  const QStringList log = LogOf([&] { QTest::mouseClick(&Lb("name"), Qt::LeftButton); });
  EXPECT_EQ(log, QStringList{"date: the date is now 2025-01-02"});
  EXPECT_EQ(LogOf([&] { QTest::mouseClick(&Lb("date"), Qt::LeftButton); }), QStringList{});
}

// ---- the keyboard ----

// Without a mouse: Tab goes through the window as it reads, and the focus opens each field's
// editor, the date field's picker among them, which is made only then. Inside the picker Tab
// moves from one part of the date to the next before it leaves, as in any QDateEdit.
TEST_F(DemoTest, TabReachesEveryControlInLayoutOrderAndOpensTheFields) {
  window.slider()->setFocus(Qt::OtherFocusReason);
  std::vector<std::string> reached;
  const QWidget* last = nullptr;
  for (int i = 0; i < 20 && (last == nullptr || QApplication::focusWidget() != window.slider()); ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    if (focus != last)
      reached.push_back(focus->metaObject()->className() +
                        (focus->objectName().isEmpty() ? "" : " " + S(focus->objectName())));
    last = focus;
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  EXPECT_EQ(reached, (std::vector<std::string>{"QSlider", "QSpinBox", "QPushButton", "QPushButton", "QLineEdit Txt",
                                               "QDateEdit dtpDate", "QPlainTextEdit"}));
  EXPECT_EQ(QApplication::focusWidget(), window.slider());  // and round again
}

// Each label's shortcut moves the focus to its control.
TEST_F(DemoTest, TheLabelsAreTheBuddiesOfTheirControls) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->parentWidget() == &Control("progress") || label->parentWidget() == &Control("name") ||
        label->parentWidget() == &Control("date"))
      continue;  // the controls' own labels
    EXPECT_NE(label->buddy(), nullptr) << S(label->text());
  }
  EXPECT_EQ(window.slider()->parentWidget()->findChild<QLabel*>()->buddy(), window.slider());
}

// ---- the event log ----

TEST_F(DemoTest, TheLogHasOneLineAnEventWithItsArguments) {
  QTest::mouseClick(&Lb("name"), Qt::LeftButton);
  const QStringList log = LogOf([&] { QTest::keyClick(&Txt("name"), 'Z', Qt::ShiftModifier); });
  EXPECT_EQ(log, (QStringList{"name: KeyPress KeyAscii 90 (\"Z\")", "name: TextChange, the text is now \"Z\"",
                              "name: KeyUp KeyCode 90, Shift 1", "name: KeyUp KeyCode 16, Shift 0"}));
  EXPECT_EQ(LogOf([&] { SlideTo(25); }), QStringList{"progress: Value set to 25; the bar shows 25%"});
}

class DemoTraceTest : public DemoTest {
 protected:
  DemoTraceTest() : DemoTest(true) {}
};

TEST_F(DemoTraceTest, TheTraceOptionAddsTheHostsLowLevelLines) {
  QTest::mouseClick(&Lb("name"), Qt::LeftButton);
  const QStringList log = LogOf([&] { QTest::keyClick(&Txt("name"), Qt::Key_A); });
  EXPECT_TRUE(log.contains("name: KeyPress KeyAscii 97 (\"a\")"));
  EXPECT_TRUE(log.contains("  trace name: Txt_KeyPress(97)"));
  EXPECT_TRUE(log.contains("  trace name: RaiseEvent TextChange()"));
}

TEST_F(DemoTest, WithoutTraceTheLogHoldsNoLowLevelLines) {
  ShowSample(window);
  for (const QString& line : window.LogLines()) {
    EXPECT_FALSE(line.contains("trace")) << S(line);
    EXPECT_FALSE(line.contains("RaiseEvent") || line.contains("PropertyChanged") || line.contains("Txt_")) << S(line);
  }
}

// ---- form files: a failure names the file and its cause, and changes nothing ----

TEST_F(DemoTest, AFormThatDoesNotLoadIsNamedWithItsCause) {
  QTemporaryDir dir;
  const QString path = dir.filePath("other.dsk");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  ").append(gauge::kKeyValue) +
             " long 20\nend\n"
             "control volume Gaugekit.Gaugelet\nend\n");
  file.close();
  SlideTo(60);
  const QString failure = window.LoadForm(path);
  EXPECT_EQ(failure.count(path), 1) << S(failure);
  EXPECT_TRUE(failure.contains("line 5")) << S(failure);
  EXPECT_TRUE(failure.contains("volume")) << S(failure);
  EXPECT_EQ(window.Bar().Value(), 60);
  EXPECT_EQ(window.numberBox()->value(), 60);

  const QString missing = window.LoadForm(dir.filePath("missing.dsk"));
  EXPECT_TRUE(missing.contains(dir.filePath("missing.dsk"))) << S(missing);
  EXPECT_EQ(missing.count(dir.filePath("missing.dsk")), 1) << S(missing);
}

// The fault: a refused form whose bad token filled a megabyte put the whole token in the log and
// the warning box, which took 20 s and 1 GB.
TEST_F(DemoTest, AFormRefusedForAHugeTokenIsReportedShortInTheLogAndTheWarningBox) {
  QTemporaryDir dir;
  const QString path = dir.filePath("huge.dsk");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      QByteArray("desklets-form 1\ncontrol name Fieldkit.Fieldlet\n  ").append(field::kKeyBackColor).append(" long "));
  file.write(QByteArray(1000000, '9'));
  file.write("\nend\n");
  file.close();
  const QStringList log = LogOf([&] { window.OpenForm(path); });
  ASSERT_EQ(log.size(), 1) << S(log.join('\n').left(200));
  EXPECT_LT(log[0].size(), 300) << S(log[0].left(300));
  EXPECT_TRUE(log[0].contains("line 3")) << S(log[0].left(300));
  ASSERT_EQ(window.boxes().size(), 1u);
  const ShownBox& box = window.boxes().back();
  EXPECT_EQ(box.title, "Open form");
  EXPECT_LT(box.text.size(), 300) << S(box.text.left(300));
  EXPECT_TRUE(box.text.contains(path)) << S(box.text.left(300));
  EXPECT_TRUE(box.text.contains("(1000000 bytes)")) << S(box.text.left(300));
}

TEST(FormFileFailure, NamesTheFileOnce) {
  EXPECT_EQ(S(FormFileFailure("a.dsk", std::runtime_error("line 3: bad"))), "a.dsk: line 3: bad");
  EXPECT_EQ(S(FormFileFailure("a.dsk", std::runtime_error("a.dsk: line 3: bad"))), "a.dsk: line 3: bad");
}

// ---- layout: nothing runs past its group, at whatever zoom the tests run ----

bool InsideAControl(const QWidget* w, const QWidget* group) {
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != group; p = p->parentWidget())
    if (dynamic_cast<const QtControl*>(p) != nullptr) return true;
  return false;
}

std::string Named(const QWidget* w) {
  std::string name = w->metaObject()->className();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) name += " \"" + S(b->text()) + "\"";
  if (const auto* l = qobject_cast<const QLabel*>(w)) name += " \"" + S(l->text()) + "\"";
  if (!w->objectName().isEmpty()) name += " " + S(w->objectName());
  return name;
}

std::string Shown(const QRect& r) {
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + " to " + std::to_string(r.right()) + "," +
         std::to_string(r.bottom());
}

// Each widget of a group: within the room the group's layout gives, at least as wide as its text
// needs, and, in the bar's group, no further right than the bar.
std::vector<std::string> Overflows(const QGroupBox& group, const QWidget* bar) {
  std::vector<std::string> faults;
  const QRect room = group.contentsRect().marginsRemoved(group.layout()->contentsMargins());
  const int right = bar != nullptr ? QRect(bar->mapTo(&group, QPoint(0, 0)), bar->size()).right() : room.right();
  for (const QWidget* w : group.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&group) || InsideAControl(w, &group)) continue;
    const QRect r(w->mapTo(&group, QPoint(0, 0)), w->size());
    if (!room.contains(r)) faults.push_back(Named(w) + " at " + Shown(r) + " is outside " + Shown(room));
    if (r.right() > right)
      faults.push_back(Named(w) + " ends at " + std::to_string(r.right()) + ", past the bar at " +
                       std::to_string(right));
    const bool hasText =
        qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) || qobject_cast<const QSpinBox*>(w);
    if (hasText && (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height()))
      faults.push_back(Named(w) + " is " + std::to_string(w->width()) + " wide, its text needs " +
                       std::to_string(w->minimumSizeHint().width()));
  }
  return faults;
}

// Run twice by ctest: at 100% and with QT_SCALE_FACTOR=2.
// The fault: the "Try 150" button ran past the bar's right edge.
TEST_F(DemoTest, NothingRunsPastItsGroupOrTheBar) {
  ShowSample(window);
  const QWidget* bar = &Control("progress");
  EXPECT_EQ(Overflows(*window.barGroup(), bar), std::vector<std::string>{});
  EXPECT_EQ(Overflows(*window.fieldGroup(), nullptr), std::vector<std::string>{});
  const QRect inside = window.centralWidget()->rect();
  for (const QGroupBox* group : {window.barGroup(), window.fieldGroup()})
    EXPECT_TRUE(inside.contains(QRect(group->mapTo(window.centralWidget(), QPoint(0, 0)), group->size())))
        << S(group->title());
}

}  // namespace
}  // namespace demo
