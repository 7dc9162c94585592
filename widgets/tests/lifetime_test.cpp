// What the event queue, other threads and the enabled state may do to a widget: DoEvents runs no
// queue by default, a widget deleted during its own set is not touched again, a setter from
// another thread changes nothing, and a disabled widget takes no input. Run under ASan in CI.
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include "field/identity.h"
#include "gauge/identity.h"
#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

class LifetimeTest : public WidgetTest {
 protected:
  LifetimeTest() { host.setDoEventsHandler({}); }  // the widgets' own DoEvents
};

// The default DoEvents repaints the bar and delivers nothing from the queue.
TEST_F(LifetimeTest, PostedEventIsNotDeliveredDuringASet) {
  QWidget window;
  auto* bar = new GaugeletWidget(host, &window);
  window.show();
  QCoreApplication::processEvents();
  bool delivered = false;
  QTimer::singleShot(0, &window, [&] { delivered = true; });
  bar->setValue(40);
  EXPECT_FALSE(delivered);
  EXPECT_EQ(bar->text(), "40%");
  QCoreApplication::processEvents();
  EXPECT_TRUE(delivered);
}

// The new pixels are there when the set returns, as QProgressBar's repaint() gives them.
TEST_F(LifetimeTest, DefaultDoEventsRepaintsTheBarAtOnce) {
  QWidget window;
  auto* bar = new GaugeletWidget(host, &window);
  bar->resize(400, 40);
  window.show();
  QCoreApplication::processEvents();
  int painted = 0;
  struct Counter : QObject {
    int& n;
    explicit Counter(int& count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n;
      return false;
    }
  } counter(painted);
  Constituent(*bar, gauge::kTextLabelName)->installEventFilter(&counter);
  bar->setValue(40);
  EXPECT_GE(painted, 1);
}

struct DeletionCase {
  const char* name;
  bool deleteLater;   // else a queued call that deletes it
  bool runsTheQueue;  // a DoEvents handler of the application's
  bool setRange;      // two lets in one call, else setValue
  friend void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }
};

class DeletionDuringASet : public LifetimeTest, public ::testing::WithParamInterface<DeletionCase> {};

// A dialog's close slot, queued before the set: with the default DoEvents it runs after the set;
// with a handler that runs the queue it deletes the bar inside the set, which then touches it no
// more (ASan reports any read of the freed widget).
TEST_P(DeletionDuringASet, DeletedWidgetIsNotTouchedAgain) {
  const DeletionCase& c = GetParam();
  if (c.runsTheQueue)
    host.setDoEventsHandler([] {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    });
  QPointer<GaugeletWidget> bar = new GaugeletWidget(host);
  int signals_ = 0;
  QObject::connect(bar, &GaugeletWidget::valueChanged, [&] { ++signals_; });
  QObject::connect(bar, &GaugeletWidget::maximumChanged, [&] { ++signals_; });
  if (c.deleteLater) bar->deleteLater();
  else QTimer::singleShot(0, bar, [b = bar.data()] { delete b; });
  if (c.setRange) bar->setRange(10, 500);
  else bar->setValue(40);
  EXPECT_EQ(bar.isNull(), c.runsTheQueue);
  EXPECT_EQ(signals_, c.runsTheQueue ? 0 : 1);  // a deleted bar signals nothing more
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar.isNull());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gaugelet, DeletionDuringASet,
                         ::testing::Values(DeletionCase{"QueuedDeleteDefaultDoEvents", false, false, false},
                                           DeletionCase{"QueuedDeleteQueueRunningHandler", false, true, false},
                                           DeletionCase{"DeleteLaterDefaultDoEvents", true, false, false},
                                           DeletionCase{"DeleteLaterQueueRunningHandler", true, true, false},
                                           DeletionCase{"SetRangeQueueRunningHandler", false, true, true}),
                         [](const ::testing::TestParamInfo<DeletionCase>& row) { return std::string(row.param.name); });

// A slot of the first of two signals that deletes the widget: the second is not sent.
TEST_F(LifetimeTest, SlotThatDeletesTheWidgetEndsItsSignals) {
  auto* bar = new GaugeletWidget(host);
  int minimum = 0;
  QObject::connect(bar, &GaugeletWidget::maximumChanged, bar, [bar] { delete bar; });
  QObject::connect(bar, &GaugeletWidget::minimumChanged, [&] { ++minimum; });
  bar->setRange(10, 500);  // signals in the order of declaration: the maximum first
  EXPECT_EQ(minimum, 0);
}

// Warnings go through Qt's message handler; this one keeps them.
QStringList* warnings = nullptr;
void Keep(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (warnings != nullptr) *warnings << text;
}

TEST_F(LifetimeTest, SetterFromAnotherThreadIsRefusedWithAWarning) {
  GaugeletWidget bar(host);
  bar.setObjectName("progress");
  FieldletWidget field(host);
  field.setObjectName("name");
  field.setCaption("before");
  const QByteArray barState = bar.saveState();
  QStringList kept;
  warnings = &kept;
  const QtMessageHandler previous = qInstallMessageHandler(Keep);
  QSignalSpy value(&bar, &GaugeletWidget::valueChanged);
  std::unique_ptr<QThread> thread(QThread::create([&] {
    bar.setValue(50);
    field.setCaption("after");
    field.restoreState(FieldletWidget(host).saveState());
  }));
  thread->start();
  thread->wait();
  qInstallMessageHandler(previous);
  warnings = nullptr;
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(bar.saveState(), barState);
  EXPECT_EQ(field.caption(), "before");
  EXPECT_EQ(value.count(), 0);
  EXPECT_TRUE(messages.isEmpty());
  ASSERT_GE(kept.size(), 3) << kept.join("\n").toStdString();
  EXPECT_TRUE(kept[0].contains("GaugeletWidget") && kept[0].contains("progress") && kept[0].contains("setValue"))
      << kept[0].toStdString();
  EXPECT_TRUE(kept[1].contains("FieldletWidget") && kept[1].contains("name") && kept[1].contains("setCaption"))
      << kept[1].toStdString();
}

class EditorTest : public WidgetTest {
 protected:
  void Show() {
    window.resize(300, 100);
    field->move(10, 10);
    other->move(10, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    other->setFocus(Qt::MouseFocusReason);  // the window gave the field the focus first
  }
  QWidget window;
  FieldletWidget* field = new FieldletWidget(host, &window);
  QLineEdit* other = new QLineEdit(&window);
};

TEST_F(EditorTest, TextChangedCarriesTheTextAndEditingFinishedComesWhenTheEditorCloses) {
  Show();
  QStringList texts;
  QObject::connect(field, &FieldletWidget::textChanged, [&](const QString& t) { texts << t; });
  QSignalSpy finished(field, &FieldletWidget::editingFinished);
  field->setText("a");
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(QApplication::focusWidget(), "bc");
  EXPECT_EQ(texts, (QStringList{"a", "ab", "abc"}));
  EXPECT_EQ(finished.count(), 0);
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(finished.count(), 1);
  // The date editor too.
  field->setDataType(FieldletWidget::Date);
  field->setFocus(Qt::TabFocusReason);
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(finished.count(), 2);
}

// A caption or text longer than a saved state holds is refused; the longest one saves and
// restores, and typing adds nothing beyond it.
TEST_F(EditorTest, LongestTextSavesAndLongerIsRefused) {
  const QString longest(16384, QChar(u'字'));
  field->setCaption(longest);
  field->setText(longest);
  FieldletWidget copy(host);
  ASSERT_TRUE(copy.restoreState(field->saveState()));
  EXPECT_EQ(copy.caption(), longest);
  EXPECT_EQ(copy.text(), longest);
  field->setCaption("short");
  field->setText("short");
  field->setCaption(longest + "x");
  field->setText(longest + "x");
  EXPECT_EQ(field->caption(), "short");
  EXPECT_EQ(field->text(), "short");
  EXPECT_EQ(errors, (QStringList{"setCaption: 380", "setText: 380"}));
  Show();
  field->setText(longest);
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(QApplication::focusWidget(), "y");
  EXPECT_EQ(field->text(), longest);
}

// A disabled field opens no editor and takes no keys; both widgets are drawn otherwise than
// enabled ones.
TEST_F(EditorTest, DisabledWidgetTakesNoInputAndLooksDisabled) {
  auto* bar = new GaugeletWidget(host, &window);
  bar->setGeometry(10, 30, 200, 25);
  bar->setValue(50);
  field->setCaption("Name");
  Show();
  const QImage fieldEnabled = field->grab().toImage();
  const QImage barEnabled = bar->grab().toImage();
  field->setEnabled(false);
  bar->setEnabled(false);
  EXPECT_NE(field->grab().toImage(), fieldEnabled);
  EXPECT_NE(bar->grab().toImage(), barEnabled);

  int pressed = 0;
  QObject::connect(field, &FieldletWidget::keyPress, [&](int&) { ++pressed; });
  QTest::mouseClick(Constituent(*field, field::kLabelName), Qt::LeftButton);
  field->setFocus(Qt::TabFocusReason);
  EXPECT_NE(QApplication::focusWidget(), Constituent<QLineEdit>(*field, field::kTextBoxName));
  QTest::keyClicks(Constituent<QLineEdit>(*field, field::kTextBoxName), "z");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(pressed, 0);
  EXPECT_FALSE(Constituent<QLineEdit>(*field, field::kTextBoxName)->isVisibleTo(field));
}

}  // namespace
}  // namespace desklets::testing
