// The QML items as assistive technology meets them, through Qt's own accessibility API: the
// module's accessible object, read from the control, as on the Widgets host. The items are made
// from QML, as an application makes them, in a shown window.
#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "test_support/accessibility.h"

namespace desklets::testing {
namespace {

// One window holds a plain TextInput, then the bar and the field. The DeskletsHost handler answers
// every message box with 1, so a refused set shows no dialog. errors collects each error as
// "where: number", and changes collects each text the field takes.
constexpr char kScene[] = R"(
import QtQuick
import Desklets
Window {
    width: 400; height: 200; visible: true
    property var errors: []
    property var changes: []
    Connections {
        target: DeskletsHost
        function onError(item, where, number, description) { errors.push(where + ": " + number) }
        function onMessageBox(box) { box.answer(1) }
    }
    Column {
        TextInput { objectName: "before"; width: 100; height: 20; text: "x" }
        Gaugelet { objectName: "bar"; width: 200; height: 20 }
        Fieldlet {
            id: field
            objectName: "field"; width: 200; height: 20
            onTextChanged: changes.push(field.text)
        }
    }
}
)";

class AccessibleItemTest : public ::testing::Test {
 protected:
  AccessibleItemTest() {
    // DESKLETS_QML_DIR is where the build puts the module, so `import Desklets` resolves.
    engine.addImportPath(DESKLETS_QML_DIR);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl::fromLocalFile("accessible_test.qml"));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    // create() gives null when the scene fails to load; the component's errors become the
    // exception, which fails the test.
    if (window == nullptr) throw std::runtime_error(component.errorString().toStdString());
    // Activating the window and draining events lets it be shown before any test reads accessible
    // state.
    window->requestActivate();
    QCoreApplication::processEvents();
    bar = window->findChild<QQuickItem*>("bar");
    field = window->findChild<QQuickItem*>("field");
    before = window->findChild<QQuickItem*>("before");
    if (bar == nullptr || field == nullptr || before == nullptr) throw std::runtime_error("scene incomplete");
  }

  // Throws instead of returning null, so a missing interface fails the test at once rather than
  // crashing it.
  static QAccessibleInterface& A(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    if (a == nullptr) throw std::logic_error("no accessible object");
    return *a;
  }
  QStringList Errors() const { return window->property("errors").toStringList(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* bar = nullptr;
  QQuickItem* field = nullptr;
  QQuickItem* before = nullptr;
};

TEST_F(AccessibleItemTest, EachItemIsOneObjectInTheWindowsTree) {
  field->setProperty("dataType", 1);  // the date picker made too
  field->forceActiveFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  QAccessibleInterface& tree = A(window.get());
  std::vector<QObject*> shown;
  // Only the window's direct accessible children are listed; the bar and the field sit inside a
  // Column, yet must show up here.
  for (int k = 0; k < tree.childCount(); ++k) shown.push_back(tree.child(k)->object());
  EXPECT_NE(std::find(shown.begin(), shown.end(), bar), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), field), shown.end());
  for (QQuickItem* item : {bar, field}) {
    QAccessibleInterface& a = A(item);
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(a.childCount(), 0);
    EXPECT_EQ(a.parent()->object(), window.get());
    EXPECT_FALSE(a.rect().isEmpty());
    // Nothing inside is seen: the control's item and every constituent's.
    const auto inside = item->findChildren<QQuickItem*>();
    ASSERT_FALSE(inside.isEmpty());
    // Each QQuickItem under the bar or the field must give an invalid interface, so the item is
    // the one object a reader meets.
    for (QQuickItem* i : inside) EXPECT_FALSE(A(i).isValid()) << i->metaObject()->className();
  }
}

TEST_F(AccessibleItemTest, TheBarHasAValueAndRangeAndTellsOfEachNewValue) {
  AccessibilityEvents seen;
  QAccessibleInterface& a = A(bar);
  EXPECT_EQ(a.role(), QAccessible::ProgressBar);
  ASSERT_NE(a.valueInterface(), nullptr);
  EXPECT_EQ(a.textInterface(), nullptr);
  // Maximum 200 comes first, so value 50 and then minimum 20 each pass the rules. The repeat of 50
  // changes nothing, and 500 exceeds the maximum.
  bar->setProperty("maximum", 200);
  bar->setProperty("value", 50);
  bar->setProperty("minimum", 20);
  bar->setProperty("value", 50);   // no change, no event
  bar->setProperty("value", 500);  // refused
  EXPECT_EQ(a.valueInterface()->currentValue().toInt(), 50);
  EXPECT_EQ(a.valueInterface()->minimumValue().toInt(), 20);
  EXPECT_EQ(a.valueInterface()->maximumValue().toInt(), 200);
  // 50 / 200 gives "25%"; the share of the span from the minimum, 30 / 180, would not.
  EXPECT_EQ(a.text(QAccessible::Value), "25%");
  EXPECT_EQ(a.text(QAccessible::Name), "25%");  // unnamed by the application
  const auto values = seen.Of(QAccessible::ValueChanged);
  // Only the set to 50 changed the value; the maximum and minimum sets, the repeat and the refused
  // 500 add no ValueChanged.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].object, bar);
  EXPECT_EQ(values[0].value.toInt(), 50);
}

TEST_F(AccessibleItemTest, TheFieldIsAnEditableTextNamedByItsCaptionThatTakesEditsAsItsText) {
  // Made before the caption is set, so the NameChanged that the caption brings is recorded.
  AccessibilityEvents seen;
  field->setProperty("caption", "Surname");
  QAccessibleInterface& a = A(field);
  EXPECT_EQ(a.role(), QAccessible::EditableText);
  EXPECT_EQ(a.text(QAccessible::Name), "Surname");
  EXPECT_TRUE(a.state().editable);
  EXPECT_TRUE(a.state().focusable);
  ASSERT_NE(a.editableTextInterface(), nullptr);
  // Inserting at 0 into the empty text is one edit, reported as one TextInserted and one change of
  // the text property.
  a.editableTextInterface()->replaceText(0, 0, "Zhang");
  EXPECT_EQ(field->property("text").toString(), "Zhang");
  EXPECT_EQ(AccessibleText(a), "Zhang");
  EXPECT_EQ(window->property("changes").toStringList(), QStringList{"Zhang"});
  const auto inserted = seen.Of(QAccessible::TextInserted);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].object, field);
  EXPECT_EQ(inserted[0].inserted, "Zhang");
  ASSERT_EQ(seen.Of(QAccessible::NameChanged).size(), 1u);
  EXPECT_TRUE(Errors().isEmpty());
}

// The date field reads as the date it holds, in the form it shows it, and takes a date in that
// form only; a locked field offers no edit at all, and an edit that reaches it anyway is refused.
TEST_F(AccessibleItemTest, ADateFieldReadsAsItsDateAndALockedFieldRefuses) {
  field->setProperty("date", QDate(2024, 3, 15));
  field->setProperty("dataType", 1);
  QAccessibleInterface& a = A(field);
  const QString shown = AccessibleText(a);
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_EQ(a.text(QAccessible::Name), shown);  // the caption shows the date
  ASSERT_NE(a.editableTextInterface(), nullptr);
  // Replaces the whole shown date with text not in the date's form; the date stays, and error 380
  // is reported under AccessibleText.
  a.editableTextInterface()->replaceText(0, a.textInterface()->characterCount(), "next week");
  EXPECT_EQ(field->property("date").toDate(), QDate(2024, 3, 15));
  EXPECT_EQ(Errors(), QStringList{"AccessibleText: 380"});

  field->setProperty("dataType", 0);
  field->setProperty("locked", true);
  EXPECT_TRUE(a.state().readOnly);
  EXPECT_FALSE(a.state().editable);
  EXPECT_EQ(a.editableTextInterface(), nullptr);
  // Even the fallback edit on a locked field is refused, adding a second 380.
  a.setText(QAccessible::Value, "Li");  // what Qt's bridge falls back to
  EXPECT_EQ(field->property("text").toString(), "");
  EXPECT_EQ(Errors(), (QStringList{"AccessibleText: 380", "AccessibleText: 380"}));
}

TEST_F(AccessibleItemTest, TabIntoTheFieldIsOneFocusEventAndTheFieldIsFocused) {
  // Tab must reach the field whether or not it is locked.
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "open");
    field->setProperty("locked", locked);
    // Focus starts in the TextInput just before the field, so one Tab moves to the field.
    before->forceActiveFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(A(field).state().focused);
    AccessibilityEvents seen;
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(A(field).state().focused);
    // Exactly one focus event lands on a readable object, and that object is the field.
    EXPECT_EQ(seen.FocusOfReadable(), std::vector<QObject*>{field});
  }
}

}  // namespace
}  // namespace desklets::testing
