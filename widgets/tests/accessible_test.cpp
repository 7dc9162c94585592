// The widgets as assistive technology meets them: each widget is its control's one object, and
// nothing inside it is seen.
#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <string_view>

#include "field/identity.h"
#include "gauge/identity.h"
#include "test_support/accessibility.h"
#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

class AccessibleWidgetTest : public WidgetTest {
 protected:
  AccessibleWidgetTest() {
    auto* column = new QVBoxLayout(&window);
    column->addWidget(bar);
    column->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
  }
  static QAccessibleInterface& A(QWidget& w) { return AccessibleOf(w); }
  static QString Text(QAccessibleInterface& a) { return AccessibleText(a); }

  QWidget window;
  GaugeletWidget* bar = new GaugeletWidget(host);
  FieldletWidget* field = new FieldletWidget(host);
};

TEST_F(AccessibleWidgetTest, EachWidgetIsOneObjectWithNothingInside) {
  field->setDataType(FieldletWidget::Date);  // the date picker made too
  field->setFocus(Qt::TabFocusReason);
  QAccessibleInterface& form = A(window);
  ASSERT_EQ(form.childCount(), 2);
  EXPECT_EQ(form.child(0)->object(), bar);
  EXPECT_EQ(form.child(0)->role(), QAccessible::ProgressBar);
  EXPECT_EQ(form.child(1)->object(), field);
  EXPECT_EQ(form.child(1)->role(), QAccessible::EditableText);
  // The constituents the widgets draw themselves get widgets too, so that each is checked.
  for (const std::string_view name : {gauge::kBackPictureName, gauge::kFillPictureName, gauge::kTextLabelName}) {
    Constituent(*bar, name);
  }
  for (const std::string_view name : {field::kLabelName, field::kUnderlineName}) Constituent(*field, name);
  for (QWidget* widget : {static_cast<QWidget*>(bar), static_cast<QWidget*>(field)}) {
    EXPECT_EQ(A(*widget).childCount(), 0);
    const auto inside = widget->findChildren<QWidget*>();
    ASSERT_GE(inside.size(), 3);  // the control and its constituents
    for (QWidget* w : inside) {
      if (!w->isWindow()) {
        EXPECT_FALSE(A(*w).isValid()) << w->metaObject()->className();
      }
    }
  }
}

TEST_F(AccessibleWidgetTest, TheBarTellsOfEachNewValueAsQProgressBarDoes) {
  AccessibilityEvents seen;
  bar->setValue(40);
  bar->setValue(40);   // no change, no event
  bar->setValue(500);  // refused
  const auto values = seen.Of(QAccessible::ValueChanged);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].object, bar);
  EXPECT_EQ(values[0].value.toInt(), 40);
  EXPECT_EQ(A(*bar).valueInterface()->currentValue().toInt(), 40);
  EXPECT_EQ(A(*bar).text(QAccessible::Value), "40%");
}

TEST_F(AccessibleWidgetTest, TheFieldTellsOfTextChangesAndTakesEditsAsSetText) {
  AccessibilityEvents seen;
  QSignalSpy changed(field, &FieldletWidget::textChanged);
  field->setCaption("Name");
  QAccessibleInterface& a = A(*field);
  EXPECT_EQ(a.text(QAccessible::Name), "Name");
  a.editableTextInterface()->insertText(0, "Li");
  EXPECT_EQ(field->text(), "Li");
  EXPECT_EQ(changed.count(), 1);
  const auto inserted = seen.Of(QAccessible::TextInserted);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].object, field);
  EXPECT_EQ(inserted[0].inserted, "Li");
  const auto names = seen.Of(QAccessible::NameChanged);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].object, field);
}

// Tab into the field: one focus event, the field's, and the field is focused, whether an editor
// opens in it or not (locked).
TEST_F(AccessibleWidgetTest, TabIntoTheFieldIsOneFocusEventAndTheFieldIsFocused) {
  auto* before = new QLineEdit(&window);
  before->show();
  QWidget::setTabOrder(before, field);
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "open");
    field->setLocked(locked);
    before->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(A(*field).state().focused);
    AccessibilityEvents seen;
    QTest::keyClick(before, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(A(*field).state().focused);
    EXPECT_EQ(seen.FocusOfReadable(), std::vector<QObject*>{field});
  }
}

// A locked field offers a reader nothing to edit, rather than an edit that seems to succeed and
// changes nothing; an edit that reaches it anyway is refused and reported.
TEST_F(AccessibleWidgetTest, ALockedFieldOffersNoEdit) {
  field->setLocked(true);
  QAccessibleInterface& a = A(*field);
  EXPECT_EQ(a.editableTextInterface(), nullptr);
  EXPECT_TRUE(a.state().readOnly);
  a.setText(QAccessible::Value, "Li");  // what Qt's bridge falls back to
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(errors, QStringList{"AccessibleText: 380"});
  field->setLocked(false);
  EXPECT_NE(a.editableTextInterface(), nullptr);
}

// The fixture's locale shows dates as M/d/yyyy: a date field takes a date in that form and no
// other, though its picker would take "yyyy-MM-dd".
TEST_F(AccessibleWidgetTest, ADateFieldTakesADateInTheFormItShows) {
  field->setDate(QDate(2024, 3, 15));
  field->setDataType(FieldletWidget::Date);
  QAccessibleInterface& a = A(*field);
  EXPECT_EQ(Text(a), "3/15/2024");
  QSignalSpy dates(field, &FieldletWidget::dateChanged);
  a.editableTextInterface()->replaceText(0, a.textInterface()->characterCount(), "2024-03-20");
  EXPECT_EQ(field->date(), QDate(2024, 3, 15));
  EXPECT_EQ(dates.count(), 0);
  EXPECT_EQ(errors, QStringList{"AccessibleText: 380"});
  a.editableTextInterface()->replaceText(0, a.textInterface()->characterCount(), "3/20/2024");
  EXPECT_EQ(field->date(), QDate(2024, 3, 20));
  EXPECT_EQ(field->caption(), "3/20/2024");
  EXPECT_EQ(dates.count(), 1);
}

}  // namespace
}  // namespace desklets::testing
