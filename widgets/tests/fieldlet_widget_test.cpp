// The edit field widget through its Qt interface: properties and NOTIFY signals, the four events
// as signals, the date, saved state, accessibility.
#include <QAccessible>
#include <QDateEdit>
#include <QFontMetrics>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtTest/QTest>

#include "field/identity.h"
#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

class FieldletWidgetTest : public WidgetTest {
 protected:
  // Shown in an active window, so that clicks and keys reach it as from a user.
  void Show() {
    window.resize(300, 100);
    field->move(10, 10);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
  }
  // Opens the editor the way the Tab key does and types into whatever then has the focus.
  void Type(const QString& keys) {
    field->setFocus(Qt::TabFocusReason);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), keys);
  }

  QWidget window;
  FieldletWidget* field = new FieldletWidget(host, &window);
};

struct PropertyCase {
  const char* property;
  QVariant value;
};

// Every property but text: read after write gives the value, and its NOTIFY signal fires once
// with it.
TEST_F(FieldletWidgetTest, EachPropertyNotifiesOnceWithItsNewValue) {
  const PropertyCase cases[] = {
      {"caption", QString::fromUtf8("张三 \"the first\"")},
      {"fontSize", 12},
      {"locked", true},
      {"backColor", QColor(0x12, 0x34, 0x56)},
      {"dataType", QVariant::fromValue(FieldletWidget::Date)},
      {"date", QDate(2024, 2, 29)},
  };
  const QMetaObject& meta = FieldletWidget::staticMetaObject;
  for (const auto& c : cases) {
    const QMetaProperty p = meta.property(meta.indexOfProperty(c.property));
    ASSERT_TRUE(p.hasNotifySignal()) << c.property;
    QSignalSpy spy(field, p.notifySignal());
    ASSERT_TRUE(p.write(field, c.value)) << c.property;
    EXPECT_EQ(p.read(field), c.value) << c.property;
    ASSERT_EQ(spy.count(), 1) << c.property;
    EXPECT_EQ(spy[0][0], c.value) << c.property;
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

TEST_F(FieldletWidgetTest, SetTextNotifiesOnceThroughTheChangeEvent) {
  QSignalSpy changed(field, &FieldletWidget::textChanged);
  field->setText("abc");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(changed.count(), 1);
}

// A change of the data type to Text clears the caption and the text; to Date it shows the date. A
// set to the data type the field has changes nothing (a fault: the text type set again on a text
// field cleared what it showed, as a QML binding evaluated again did at start).
TEST_F(FieldletWidgetTest, DataTypeTextClearsCaptionAndTextAndDateShowsTheDate) {
  field->setCaption("name");
  field->setText("typed");
  field->setDataType(FieldletWidget::Text);
  EXPECT_EQ(field->caption(), "name");
  EXPECT_EQ(field->text(), "typed");
  field->setDate(QDate(2024, 5, 1));
  field->setDataType(FieldletWidget::Date);
  EXPECT_EQ(field->caption(), "5/1/2024");  // in the host's locale
  field->setDataType(FieldletWidget::Text);
  EXPECT_EQ(field->caption(), "");
  EXPECT_EQ(field->text(), "");
}

// The preferred size follows the font size and the caption (a fault: every size gave the hint of
// the 9-point text box, so a 14-point caption was cut by its own underline). The caption sits two
// pixels down and the underline one pixel above the bottom edge: a line of the font fits between.
TEST_F(FieldletWidgetTest, SizeHintFollowsTheFontSizeAndTheCaption) {
  QSize last;
  for (const int points : {9, 14, 30, 72}) {
    field->setFontSize(points);
    const QSize hint = field->sizeHint();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(points);
    EXPECT_GE(hint.height(), 2 + QFontMetrics(font).height() + 1) << points << " points";
    EXPECT_GT(hint.height(), last.height()) << points << " points";
    EXPECT_GT(hint.width(), last.width()) << points << " points";
    last = hint;
  }
  field->setFontSize(9);
  const QSize shortCaption = field->sizeHint();
  field->setCaption(QString(60, QChar('W')));
  EXPECT_GT(field->sizeHint().width(), shortCaption.width());
  EXPECT_EQ(field->sizeHint().height(), shortCaption.height());
}

TEST_F(FieldletWidgetTest, DateRoundTrips) {
  for (const QDate& d : {QDate(2024, 2, 29), QDate(1999, 12, 31), QDate(2038, 1, 19)}) {
    field->setDate(d);
    EXPECT_EQ(field->date(), d);
  }
}

TEST_F(FieldletWidgetTest, InvalidDateIsReportedAndChangesNothing) {
  field->setDate(QDate(2024, 5, 1));
  QSignalSpy changed(field, &FieldletWidget::dateChanged);
  field->setDate(QDate());
  EXPECT_EQ(field->date(), QDate(2024, 5, 1));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(errors, QStringList{"setDate: 380"});
}

TEST_F(FieldletWidgetTest, KeyPressHandlerChangesAndCancelsCharacters) {
  Show();
  QString seen;
  QObject::connect(field, &FieldletWidget::keyPress, [&](int& key) {
    seen += QChar(key);
    if (key == 'a') key = 'b';
    else if (key == 'x') key = 0;
  });
  QList<int> released;
  QObject::connect(field, &FieldletWidget::keyUp, [&](int keyCode, int shift) { released << keyCode << shift; });
  QSignalSpy changed(field, &FieldletWidget::textChanged);
  Type("axc");
  EXPECT_EQ(seen, "axc");
  EXPECT_EQ(field->text(), "bc");
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(released, (QList<int>{'A', 0, 'X', 0, 'C', 0}));
}

TEST_F(FieldletWidgetTest, LockedFieldTakesNoTyping) {
  Show();
  field->setText("kept");
  field->setLocked(true);
  int pressed = 0;
  QObject::connect(field, &FieldletWidget::keyPress, [&](int&) { ++pressed; });
  Type("z");
  EXPECT_EQ(field->text(), "kept");
  EXPECT_EQ(pressed, 0);
}

TEST_F(FieldletWidgetTest, DoubleClickInTheTextBoxIsSignalled) {
  Show();
  QSignalSpy doubleClicked(field, &FieldletWidget::doubleClicked);
  field->setFocus(Qt::TabFocusReason);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::mouseDClick(editor, Qt::LeftButton);
  EXPECT_EQ(doubleClicked.count(), 1);
}

TEST_F(FieldletWidgetTest, SavedStateRestoresEveryPropertyAndSignalsTheChanges) {
  field->setCaption(QString::fromUtf8("生日"));
  field->setText("typed");
  field->setFontSize(12);
  field->setBackColor(QColor(0xF0, 0xE0, 0xD0));
  field->setDate(QDate(2001, 9, 9));
  field->setLocked(true);
  const QByteArray state = field->saveState();
  EXPECT_TRUE(state.contains("Fieldkit.Fieldlet")) << state.toStdString();

  FieldletWidget other(host);
  QSignalSpy caption(&other, &FieldletWidget::captionChanged);
  QSignalSpy text(&other, &FieldletWidget::textChanged);
  QSignalSpy fontSize(&other, &FieldletWidget::fontSizeChanged);
  QSignalSpy locked(&other, &FieldletWidget::lockedChanged);
  QSignalSpy backColor(&other, &FieldletWidget::backColorChanged);
  QSignalSpy dataType(&other, &FieldletWidget::dataTypeChanged);
  QSignalSpy date(&other, &FieldletWidget::dateChanged);
  QString error;
  ASSERT_TRUE(other.restoreState(state, &error)) << error.toStdString();
  EXPECT_EQ(other.caption(), QString::fromUtf8("生日"));
  EXPECT_EQ(other.text(), "typed");
  EXPECT_EQ(other.fontSize(), 12);
  EXPECT_TRUE(other.isLocked());
  EXPECT_EQ(other.backColor(), QColor(0xF0, 0xE0, 0xD0));
  EXPECT_EQ(other.dataType(), FieldletWidget::Text);
  EXPECT_EQ(other.date(), QDate(2001, 9, 9));
  for (QSignalSpy* spy : {&caption, &text, &fontSize, &locked, &backColor, &date}) EXPECT_EQ(spy->count(), 1);
  EXPECT_EQ(dataType.count(), 0);  // unchanged
}

TEST_F(FieldletWidgetTest, StateTheFieldRefusesChangesNothing) {
  field->setCaption("before");
  const QByteArray before = field->saveState();
  QSignalSpy caption(field, &FieldletWidget::captionChanged);
  const QByteArray refused = "desklets-form 1\ncontrol f Fieldkit.Fieldlet\n" +
                             SavedEntry(field::kKeyCaption, "string \"after\"") +
                             SavedEntry(field::kKeyFontSize, "string \"big\"") + "end\n";
  QString error;
  EXPECT_FALSE(field->restoreState(refused, &error));
  EXPECT_TRUE(error.contains("refuses")) << error.toStdString();
  EXPECT_EQ(field->caption(), "before");
  EXPECT_EQ(field->saveState(), before);
  EXPECT_EQ(caption.count(), 0);
}

// Designer writes the changed properties in the order of declaration, and uic applies them so:
// the date must come before the data type that shows it, and the data type before the caption
// and text, which Text clears.
TEST(FieldletWidgetDeclaration, PropertiesComeInTheOrderThatLoadsAsDesigned) {
  const QMetaObject& meta = FieldletWidget::staticMetaObject;
  auto at = [&](const char* name) { return meta.indexOfProperty(name); };
  EXPECT_LT(at("date"), at("dataType"));
  EXPECT_LT(at("dataType"), at("caption"));
  EXPECT_LT(at("dataType"), at("text"));
}

// A date field shows a new date at once, whichever came first (a fault: it kept 2012-09-06).
TEST_F(FieldletWidgetTest, DateFieldShowsANewDateAtOnce) {
  field->setDataType(FieldletWidget::Date);
  QSignalSpy caption(field, &FieldletWidget::captionChanged);
  field->setDate(QDate(2024, 5, 1));
  EXPECT_EQ(field->caption(), "5/1/2024");
  ASSERT_EQ(caption.count(), 1);
  EXPECT_EQ(caption[0][0].toString(), "5/1/2024");
  // A text field keeps its caption.
  field->setDataType(FieldletWidget::Text);
  field->setCaption("Name");
  field->setDate(QDate(2024, 6, 1));
  EXPECT_EQ(field->caption(), "Name");
}

// dateChanged fires once for every change of date(), from any source, and never without one.
TEST_F(FieldletWidgetTest, DateChangedFiresOnceForEveryChangeOfTheDate) {
  Show();
  field->setDataType(FieldletWidget::Date);
  QList<QDate> told;
  QObject::connect(field, &FieldletWidget::dateChanged, [&](const QDate& d) {
    EXPECT_EQ(d, field->date());  // the getter agrees when the signal comes
    told << d;
  });
  field->setDate(QDate(2024, 5, 1));
  field->setDate(QDate(2024, 5, 1));  // the same date: no change
  field->setDate(QDate());            // refused: no change
  ASSERT_EQ(told, QList<QDate>{QDate(2024, 5, 1)});

  // Typed into the open picker: the day section first, as the locale's M/d/yyyy has it.
  field->setFocus(Qt::TabFocusReason);
  auto* picker = qobject_cast<QDateEdit*>(QApplication::focusWidget());
  ASSERT_NE(picker, nullptr);
  picker->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClick(picker, Qt::Key_Up);
  EXPECT_EQ(field->date(), QDate(2024, 5, 2));
  ASSERT_EQ(told.size(), 2);
  EXPECT_EQ(told.last(), QDate(2024, 5, 2));

  // Restored.
  FieldletWidget other(host);
  other.setDate(QDate(2001, 9, 9));
  ASSERT_TRUE(field->restoreState(other.saveState()));
  ASSERT_EQ(told.size(), 3);
  EXPECT_EQ(told.last(), QDate(2001, 9, 9));
  ASSERT_TRUE(field->restoreState(other.saveState()));  // the same again: no change
  EXPECT_EQ(told.size(), 3);
}

// captionChanged follows the caption however it changes: a data type that clears it or shows the
// date, the calendar closing; a set that leaves it as it was signals nothing.
TEST_F(FieldletWidgetTest, CaptionChangedFollowsEveryChangeOfTheCaption) {
  Show();
  QStringList told;
  QObject::connect(field, &FieldletWidget::captionChanged, [&](const QString& c) { told << c; });
  field->setCaption("Name");
  field->setCaption("Name");
  field->setDataType(FieldletWidget::Text);  // the data type it has: no change
  field->setDate(QDate(2024, 5, 1));
  field->setDataType(FieldletWidget::Date);  // shows the date
  field->setDataType(FieldletWidget::Text);  // clears it
  field->setDataType(FieldletWidget::Date);
  EXPECT_EQ(told, (QStringList{"Name", "5/1/2024", "", "5/1/2024"}));

  // The calendar closing writes the picker's date into the caption.
  field->setCaption("stale");
  told.clear();
  field->setFocus(Qt::TabFocusReason);
  auto* picker = qobject_cast<QDateEdit*>(QApplication::focusWidget());
  ASSERT_NE(picker, nullptr);
  // A click on the drop-down arrow opens the calendar.
  QStyleOptionComboBox option;
  option.initFrom(picker);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  const QRect arrow = picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker);
  QTest::mouseClick(picker, Qt::LeftButton, {}, arrow.center());
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  QTest::keyClick(popup->focusWidget() != nullptr ? popup->focusWidget() : popup, Qt::Key_Escape);
  EXPECT_EQ(told, QStringList{"5/1/2024"});
}

// A set the field refuses changes nothing and fires nothing (a fault: the text box and the label
// kept the refused size, and the field's own saved state was then refused).
TEST_F(FieldletWidgetTest, RefusedFontSizeChangesNothing) {
  field->setFontSize(12);
  const QByteArray before = field->saveState();
  QSignalSpy fontSize(field, &FieldletWidget::fontSizeChanged);
  field->setFontSize(3000);
  EXPECT_EQ(errors, QStringList{"setFontSize: 380"});
  EXPECT_EQ(field->fontSize(), 12);
  EXPECT_EQ(fontSize.count(), 0);
  EXPECT_EQ(field->saveState(), before);
  FieldletWidget other(host);
  QString error;
  EXPECT_TRUE(other.restoreState(field->saveState(), &error)) << error.toStdString();
  EXPECT_EQ(other.fontSize(), 12);
}

TEST_F(FieldletWidgetTest, AccessibleAsAnEditableTextNamedByItsCaption) {
  field->setCaption("Name");
  field->setText("Zhang");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_EQ(a->text(QAccessible::Name), "Name");
  QAccessibleTextInterface* t = a->textInterface();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->characterCount(), 5);
  EXPECT_EQ(t->text(0, t->characterCount()), "Zhang");
  QAccessibleEditableTextInterface* e = a->editableTextInterface();
  ASSERT_NE(e, nullptr);
  e->insertText(5, " San");
  EXPECT_EQ(field->text(), "Zhang San");
  field->setLocked(true);
  EXPECT_TRUE(a->state().readOnly);
  e->deleteText(0, 6);
  EXPECT_EQ(field->text(), "Zhang San");
}

}  // namespace
}  // namespace desklets::testing
