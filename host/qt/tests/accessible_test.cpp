// The controls on a Qt form as assistive technology meets them: one object per control, with the
// role, name, value and state a reader announces, the events of every change, and edits made
// through the accessibility interface.
#include <QAccessible>
#include <QLineEdit>
#include <QtTest/QTest>

#include <algorithm>

#include "field/fieldlet.h"
#include "gauge/gaugelet.h"
#include "host/qt/objects.h"
#include "host/qt/tests/fixture.h"
#include "platform/text.h"
#include "test_support/accessibility.h"

namespace host::qt::testing {
namespace {

using desklets::testing::AccessibilityEvents;
using desklets::testing::AccessibleOf;
using desklets::testing::AccessibleText;

class AccessibleFormTest : public FormTest {
 protected:
  void SetUp() override {
    host.locale = platform::Locale::Default();  // dates read and shown as yyyy-MM-dd
    host.clock = [] { return 45366.0; };        // 2024-03-15
    host.onEvent = [this](QtControl&, std::int32_t dispid, ByRefArgs) {
      raised.push_back(dispid);
      if (onTextChange && dispid == field::kEventTextChange) onTextChange();
    };
    other = new QLineEdit(&window);
    other->move(0, 150);
  }

  QtControl& AddBar() {
    return form.Add(
        "bar", [] { return std::make_shared<gauge::Gaugelet>(); }, &window, QSizeF(6000, 600));
  }
  QtControl& AddField(const char* name = "field") {
    return form.Add(
        name, [] { return std::make_shared<field::Fieldlet>(); }, &window, QSizeF(3000, 300));
  }
  static field::Fieldlet& F(QtControl& c) { return c.As<field::Fieldlet>(); }
  static QAccessibleInterface& A(QWidget& w) { return AccessibleOf(w); }
  static QString Text(QAccessibleInterface& a) { return AccessibleText(a); }

  QLineEdit* other = nullptr;
  std::vector<std::int32_t> raised;
  std::function<void()> onTextChange;
};

TEST_F(AccessibleFormTest, EachControlIsOneObjectAndNoConstituentIsSeen) {
  QtControl& bar = AddBar();
  QtControl& field = AddField();
  F(field).DataType(1);
  dynamic_cast<QtDatePicker&>(field.ObjectNamed("dtpDate")).edit();  // every constituent made
  // Constituents that only draw have no widget until someone asks for one, as the widgets face
  // does; given one, each must still be hidden from the tree.
  bar.GiveWidgets();
  field.GiveWidgets();
  Show();
  // The window holds the other line edit, the bar and the field, and nothing else.
  QAccessibleInterface& tree = A(window);
  EXPECT_EQ(tree.childCount(), 3);
  EXPECT_GE(tree.indexOfChild(&A(bar)), 0);
  EXPECT_GE(tree.indexOfChild(&A(field)), 0);
  EXPECT_EQ(A(bar).role(), QAccessible::ProgressBar);
  EXPECT_EQ(A(field).role(), QAccessible::EditableText);
  for (QtControl* control : {&bar, &field}) {
    QAccessibleInterface& a = A(*control);
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(a.childCount(), 0);
    const auto inside = control->findChildren<QWidget*>();
    ASSERT_FALSE(inside.isEmpty());
    for (QWidget* w : inside) {
      if (w->isWindow()) continue;  // the calendar stays a window of its own
      EXPECT_FALSE(A(*w).isValid()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
  }
}

TEST_F(AccessibleFormTest, TheBarIsAProgressBarThatTellsOfEachNewValue) {
  QtControl& control = AddBar();
  auto& bar = control.As<gauge::Gaugelet>();
  Show();
  AccessibilityEvents seen;
  QAccessibleInterface& a = A(control);
  ASSERT_NE(a.valueInterface(), nullptr);
  EXPECT_EQ(a.textInterface(), nullptr);
  bar.Max(200);
  bar.Min(20);
  bar.Value(50);
  EXPECT_EQ(a.role(), QAccessible::ProgressBar);
  EXPECT_EQ(a.valueInterface()->currentValue().toInt(), 50);
  EXPECT_EQ(a.valueInterface()->minimumValue().toInt(), 20);
  EXPECT_EQ(a.valueInterface()->maximumValue().toInt(), 200);
  EXPECT_EQ(a.text(QAccessible::Value), "25%");
  // A value the bar refuses changes nothing and tells nothing.
  bar.Value(500);
  const auto values = seen.Of(QAccessible::ValueChanged);
  ASSERT_EQ(values.size(), 1u);  // as QProgressBar: a new value, not a new range
  EXPECT_EQ(values[0].object, &control);
  EXPECT_EQ(values[0].value.toInt(), 50);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(AccessibleFormTest, TheFieldIsAnEditableTextNamedByItsCaption) {
  QtControl& control = AddField();
  Show();
  F(control).Caption(u"Surname");
  F(control).Text(u"Zhang");
  QAccessibleInterface& a = A(control);
  EXPECT_EQ(a.role(), QAccessible::EditableText);
  EXPECT_EQ(a.text(QAccessible::Name), "Surname");
  EXPECT_EQ(Text(a), "Zhang");
  EXPECT_EQ(a.text(QAccessible::Value), "Zhang");
  EXPECT_TRUE(a.state().editable);
  EXPECT_FALSE(a.state().readOnly);
  EXPECT_TRUE(a.state().focusable);
  F(control).Locked(platform::kTrue);
  EXPECT_TRUE(a.state().readOnly);
  EXPECT_FALSE(a.state().editable);
  // A date field reads as its date; its text stays behind.
  F(control).setDate(u"2024-03-20");
  F(control).DataType(1);
  EXPECT_EQ(Text(a), "2024-03-20");
  EXPECT_EQ(a.text(QAccessible::Name), "2024-03-20");  // the caption shows the date
}

// As QLineEdit tells of its changes: an insertion, a removal, or a replacement where it happened.
TEST_F(AccessibleFormTest, TypingAndAssignmentsAreTextEventsOfTheField) {
  QtControl& control = AddField();
  Show();
  AccessibilityEvents seen;
  F(control).Text(u"abc");
  control.setFocus(Qt::TabFocusReason);
  QLineEdit& box = *static_cast<QLineEdit*>(control.widgetOf("Txt"));
  ASSERT_EQ(QApplication::focusWidget(), &box);
  box.setCursorPosition(3);
  QTest::keyClick(&box, Qt::Key_D);
  QTest::keyClick(&box, Qt::Key_Backspace);
  QTest::keyClick(&box, Qt::Key_Backspace);
  F(control).Text(u"aXY");
  F(control).Text(u"");
  std::vector<std::tuple<QAccessible::Event, int, QString, QString>> text;
  for (const auto& e : seen.events) {
    if (e.type != QAccessible::TextInserted && e.type != QAccessible::TextRemoved && e.type != QAccessible::TextUpdated)
      continue;
    EXPECT_EQ(e.object, &control);
    text.emplace_back(e.type, e.position, e.removed, e.inserted);
  }
  using E = std::tuple<QAccessible::Event, int, QString, QString>;
  EXPECT_EQ(text,
            (std::vector<E>{E{QAccessible::TextInserted, 0, "", "abc"}, E{QAccessible::TextInserted, 3, "", "d"},
                            E{QAccessible::TextRemoved, 3, "d", ""}, E{QAccessible::TextRemoved, 2, "c", ""},
                            E{QAccessible::TextUpdated, 1, "b", "XY"}, E{QAccessible::TextRemoved, 0, "aXY", ""}}));
  EXPECT_EQ(A(control).textInterface()->cursorPosition(), 0);
}

// Tab into the field: the reader hears of the field's focus, and finds it focused, whether an
// editor opens in it or not (locked).
TEST_F(AccessibleFormTest, TheFocusInTheEditorIsTheFieldsFocus) {
  QtControl& control = AddField();
  Show();
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "open");
    F(control).Locked(locked ? platform::kTrue : platform::kFalse);
    other->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(A(control).state().focused);
    AccessibilityEvents seen;
    QTest::keyClick(other, Qt::Key_Tab);
    if (!locked) {
      ASSERT_EQ(QApplication::focusWidget(), control.widgetOf("Txt"));
    }
    QCoreApplication::processEvents();  // the control's focus follows the editor's
    EXPECT_TRUE(A(control).state().focused);
    // Every focus a reader hears of is the field's. (A control with no face is a widget that Qt
    // itself tells of as it passes the focus on to the editor inside: twice when one opens.)
    const auto focus = seen.FocusOfReadable();
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(std::count(focus.begin(), focus.end(), &control), static_cast<long>(focus.size()));
  }
}

// A locked field offers a reader nothing to edit, rather than an edit that seems to succeed and
// changes nothing; unlocked, it offers it again.
TEST_F(AccessibleFormTest, ALockedFieldOffersNoEdit) {
  QtControl& control = AddField();
  Show();
  QAccessibleInterface& a = A(control);
  F(control).Locked(platform::kTrue);
  EXPECT_EQ(a.editableTextInterface(), nullptr);
  ASSERT_NE(a.textInterface(), nullptr);  // still read
  a.setText(QAccessible::Value, "Li");    // what Qt's bridge falls back to: refused as an edit
  EXPECT_EQ(F(control).Text(), u"");
  EXPECT_EQ(errors, (std::vector<std::string>{"AccessibleText: 380"}));
  F(control).Locked(platform::kFalse);
  EXPECT_NE(a.editableTextInterface(), nullptr);
}

// Setting the text through the accessibility interface is the Text assignment: the host hears
// TextChange and may change the text again; a locked field and a date in another form are
// refused, changing nothing.
TEST_F(AccessibleFormTest, AnEditThroughTheInterfaceActsAsTheTextAssignment) {
  QtControl& control = AddField();
  Show();
  QAccessibleEditableTextInterface* edit = A(control).editableTextInterface();
  ASSERT_NE(edit, nullptr);
  onTextChange = [&] {
    const std::u16string text = F(control).Text();
    std::u16string upper = text;
    for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    if (upper != text) F(control).Text(upper);
  };
  edit->replaceText(0, 0, "wang");
  EXPECT_EQ(F(control).Text(), u"WANG");
  EXPECT_EQ(raised, (std::vector<std::int32_t>{field::kEventTextChange, field::kEventTextChange}));
  edit->insertText(4, " wu");
  EXPECT_EQ(F(control).Text(), u"WANG WU");

  raised.clear();
  F(control).Locked(platform::kTrue);
  edit->deleteText(0, 4);
  EXPECT_EQ(F(control).Text(), u"WANG WU");
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(errors, (std::vector<std::string>{"AccessibleText: 380"}));

  errors.clear();
  F(control).Locked(platform::kFalse);
  F(control).setDate(u"2024-03-15");
  F(control).DataType(1);
  QAccessibleInterface& a = A(control);
  for (const char* refused : {"next week", "2024-02-30", ""}) {
    edit->replaceText(0, a.textInterface()->characterCount(), refused);
    EXPECT_EQ(F(control).setDate(), u"2024-03-15") << refused;
  }
  EXPECT_EQ(errors.size(), 3u);
  edit->replaceText(0, a.textInterface()->characterCount(), "2024-03-20");
  EXPECT_EQ(F(control).setDate(), u"2024-03-20");
  EXPECT_EQ(F(control).Caption(), u"2024-03-20");
  EXPECT_EQ(Text(a), "2024-03-20");
  EXPECT_TRUE(raised.empty());  // a date raises no event
}

}  // namespace
}  // namespace host::qt::testing
