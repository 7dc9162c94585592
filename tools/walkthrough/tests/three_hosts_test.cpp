// The walk-through's steps on the three hosts: the reference host, the Widgets host and the Qt
// Quick host. One table of steps and one expected log of what the host receives (events with
// their arguments, message boxes, change notices) and what the controls then hold; each host must
// give exactly that log. A user's click, key or focus move goes in as each toolkit delivers it.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "field/fieldlet.h"
#include "field/identity.h"
#include "gauge/gaugelet.h"
#include "host/memory/control_instance.h"
#include "host/memory/log.h"
#include "host/memory/property_bag.h"
#include "host/memory/user_input.h"
#include "host/qt/form.h"
#include "host/quick/message_box.h"
#include "host/quick/quick_control.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/text.h"

namespace {

using platform::Variant;

// ---- the steps and what the hosts must receive ----

enum class Do {
  // Value, Max and Min set the bar property of that name to Step::number.
  Value,
  Max,
  Min,      // a property of the bar
  SaveBar,  // the bar's properties saved, and loaded into a new bar
  // Caption takes Step::text and DataType takes Step::number; Lock sets Locked to True for a
  // non-zero number, else 0.
  Caption,
  DataType,
  Lock,  // a property of the field
  // Click and DoubleClick go to the field constituent named by Step::constituent.
  Click,
  DoubleClick,  // a constituent of the field
  Type,         // keys into the focused text box
  Leave,        // the focus goes to something outside the field
  SaveField,    // the field's properties saved, and loaded into a new field
};

// Fields a step does not use keep their defaults, so each table entry gives only what its action
// reads.
struct Step {
  Do action;
  int number = 0;
  std::u16string_view text = {};
  std::string_view constituent = {};
};

// The walk-through's steps, in its order. The host's KeyPress handler upper-cases letters and
// refuses "!" (KeyAscii 0).
const Step kSteps[] = {
    {Do::Value, 0},
    {Do::Value, 40},
    {Do::Value, 100},
    {Do::Value, 101},
    {Do::Value, 90},
    {Do::Value, -1},
    {Do::Max, 0},
    {Do::Min, 100},
    {Do::Max, 8},
    {Do::Value, 1},
    {Do::Value, 8},
    {Do::Max, 4},
    {Do::SaveBar},
    {Do::Caption, 0, u"姓名"},
    {Do::Click, 0, {}, field::kLabelName},
    {Do::Type, 0, u"li!"},
    {Do::DoubleClick, 0, {}, field::kTextBoxName},
    {Do::Leave},
    {Do::DataType, 1},
    {Do::Click, 0, {}, field::kLabelName},
    {Do::Leave},
    {Do::Lock, 1},
    {Do::Click, 0, {}, field::kLabelName},
    {Do::SaveField},
};

// What each step gives, one entry a line, then the control's properties.
const char* const kExpected[] = {
    // clang-format off
    "Value = 0", "PropertyChanged Value", "Value 0, Min 0, Max 100",
    "Value = 40", "PropertyChanged Value", "Value 40, Min 0, Max 100",
    "Value = 100", "PropertyChanged Value", "Value 100, Min 0, Max 100",
    "Value = 101", "MsgBox 无效的值", "Value 100, Min 0, Max 100",
    "Value = 90", "PropertyChanged Value", "Value 90, Min 0, Max 100",
    "Value = -1", "MsgBox 无效的值", "Value 90, Min 0, Max 100",
    "Max = 0", "MsgBox 无效的值", "Value 90, Min 0, Max 100",
    "Min = 100", "MsgBox 无效的值", "Value 90, Min 0, Max 100",
    "Max = 8", "PropertyChanged Max", "Value 90, Min 0, Max 8",
    "Value = 1", "PropertyChanged Value", "Value 1, Min 0, Max 8",
    "Value = 8", "PropertyChanged Value", "Value 8, Min 0, Max 8",
    "Max = 4", "PropertyChanged Max", "Value 8, Min 0, Max 4",
    "saved and loaded again", "Value 8, Min 0, Max 4",
    "Caption = 姓名", "PropertyChanged PCaption", "Text \"\", Caption \"姓名\", DataType 0, Locked False",
    "click Lb", "Text \"\", Caption \"姓名\", DataType 0, Locked False",
    "type li!", "KeyPress(108)", "TextChange()", "KeyUp(76, 0)", "KeyPress(105)", "TextChange()", "KeyUp(73, 0)", "KeyPress(33)", "Text \"LI\", Caption \"姓名\", DataType 0, Locked False",
    "double click Txt", "DoubleClick()", "Text \"LI\", Caption \"姓名\", DataType 0, Locked False",
    "focus leaves", "Text \"LI\", Caption \"姓名\", DataType 0, Locked False",
    "DataType = 1", "PropertyChanged PDataType", "Text \"LI\", Caption \"2012-09-06\", DataType 1, Locked False",
    "click Lb", "Text \"LI\", Caption \"2012-09-06\", DataType 1, Locked False",
    "focus leaves", "Text \"LI\", Caption \"2012-09-06\", DataType 1, Locked False",
    "Locked = 1", "PropertyChanged PLocked", "Text \"LI\", Caption \"2012-09-06\", DataType 1, Locked True",
    "click Lb", "Text \"LI\", Caption \"2012-09-06\", DataType 1, Locked True",
    "saved and loaded again", "TextChange()", "Text \"LI\", Caption \"2012-09-06\", DataType 1, Locked True",
    // clang-format on
};

// Converts UTF-16 text to UTF-8 so it can be compared with the UTF-8 literals in kExpected.
std::string U8(std::u16string_view s) { return platform::ToUtf8(s); }

// ---- one host ----

// A host with a bar and a field, driven as its toolkit's user would, recording into `log`.
class Driver {
 public:
  virtual ~Driver() = default;
  // Bar and Field return the control now in place; after Reload they return the new one, so a
  // reference taken before Reload must not be used after it.
  virtual host::SiteBase& Bar() = 0;
  virtual host::SiteBase& Field() = 0;
  virtual void Click(std::string_view constituent) = 0;
  virtual void DoubleClick(std::string_view constituent) = 0;
  virtual void Type(std::u16string_view text) = 0;
  virtual void Leave() = 0;
  // Saves the control's properties, and puts a new control that loaded them in its place.
  virtual void Reload(bool bar) = 0;
  // Records what the host received since the last call and was not yet recorded.
  virtual void Catch() {}

  // The recorded lines in order: each step's own line from Take, what the host received, then a
  // properties line; compared whole with kExpected.
  std::vector<std::string> log;

 protected:
  // The host's handler of the field's events: logs each as it arrives, then upper-cases letters
  // and refuses "!".
  void OnEvent(host::SiteBase& control, std::int32_t dispid, host::ByRefArgs args) {
    // Catch runs first so that anything the host logged before this event is recorded ahead of it,
    // keeping the order of arrival.
    Catch();
    std::string line = control.EventName(dispid) + "(";
    // Arguments are described before the handler changes them, so 'l' is logged as KeyPress(108)
    // even though the control then gets 'L'.
    for (std::size_t i = 0; i < args.size(); ++i) line += (i == 0 ? "" : ", ") + host::memory::Describe(*args[i]);
    log.push_back(line + ")");
    if (dispid != field::kEventKeyPress) return;
    std::int16_t& key = args[0]->IntegerRef();
    if (key >= 'a' && key <= 'z') key = static_cast<std::int16_t>(key - 'a' + 'A');
    // '!' is logged as KeyPress(33) and then set to 0; the expected log has no TextChange after
    // it, and the text stays "LI".
    if (key == '!') key = 0;
  }
  void OnPropertyChanged(std::string_view name) {
    Catch();
    log.push_back("PropertyChanged " + std::string(name));
  }
  void OnMsgBox(const std::string& text) {
    Catch();
    log.push_back("MsgBox " + text);
  }
};

// Every driver gets the same fixed clock, so date-dependent property values are equal across
// hosts.
platform::Clock Today() {
  return [] { return platform::DateSerial(2026, 12, 13); };
}

class ReferenceDriver : public Driver {
 public:
  ReferenceDriver() {
    host_.clock = Today();
    // The lambda dereferences field_ each time it runs, so after Reload, events are attributed to
    // the new field.
    host_.onEvent = [this](std::int32_t dispid, host::ByRefArgs args) { OnEvent(*field_, dispid, args); };
    // Sizes are in twips, the same as in the walk-through.
    bar_ = Make<gauge::Gaugelet>(11475, 1020);
    field_ = Make<field::Fieldlet>(3000, 400);
  }
  host::SiteBase& Bar() override { return *bar_; }
  host::SiteBase& Field() override { return *field_; }
  // A User is made per call on the current field_, so none is left pointing at a replaced field.
  void Click(std::string_view c) override { host::memory::User(*field_).Click(c); }
  void DoubleClick(std::string_view c) override { host::memory::User(*field_).DoubleClick(c); }
  void Type(std::u16string_view text) override { host::memory::User(*field_).Type(text); }
  void Leave() override { host::memory::User(*field_).Leave(); }
  void Reload(bool bar) override {
    // old is a reference to bar_ or field_, so the assignment below replaces that member and
    // destroys the previous instance.
    auto& old = bar ? bar_ : field_;
    host::memory::MemoryPropertyBag bag;
    old->WriteProperties(bag);
    auto copy = bar ? Make<gauge::Gaugelet>(11475, 1020) : Make<field::Fieldlet>(3000, 400);
    copy->ReadProperties(bag);
    old = std::move(copy);
    // Skip drops the host-log entries from making and loading the copy; events still arrive
    // through OnEvent, which is how the field's TextChange() after reloading is recorded.
    Skip();
  }
  // The reference host logs change notices and message boxes; they are taken from its log.
  void Catch() override {
    const auto& entries = host_.log.entries();
    // seen_ marks how far the host log has been read, so each entry is recorded at most once.
    for (; seen_ < entries.size(); ++seen_) {
      const auto& e = entries[seen_];
      if (e.action == host::memory::Action::PropertyChanged) log.push_back("PropertyChanged " + e.member);
      // Other entry kinds are skipped, because events reach the log through onEvent instead.
      if (e.action == host::memory::Action::MsgBox) log.push_back("MsgBox " + U8(e.prompt));
    }
  }

 private:
  template <class C>
  std::unique_ptr<host::memory::ControlInstance> Make(float width, float height) {
    auto c = std::make_unique<host::memory::ControlInstance>(host_, std::make_shared<C>());
    c->Initialize();
    c->Resize(width, height);
    // Setup entries are skipped so they never reach the log.
    Skip();
    return c;
  }
  void Skip() { seen_ = host_.log.entries().size(); }

  host::memory::MemoryHost host_;
  std::size_t seen_ = 0;
  std::unique_ptr<host::memory::ControlInstance> bar_, field_;
};

class WidgetsDriver : public Driver {
 public:
  WidgetsDriver() {
    // At 15 twips per pixel the bar is 765 by 68 pixels and the field 200 by about 27, so the
    // field at y 80 and the focus target at y 150 do not overlap them.
    host_.twipsPerPixel = 15;
    host_.clock = Today();
    // Records the box's text and returns 1 to the host from the callback itself.
    host_.showMessageBox = [this](QMessageBox& box) {
      OnMsgBox(box.text().toStdString());
      return 1;
    };
    host_.onEvent = [this](host::qt::QtControl& c, std::int32_t dispid, host::ByRefArgs args) {
      OnEvent(c, dispid, args);
    };
    host_.onPropertyChanged = [this](host::qt::QtControl&, std::string_view name) { OnPropertyChanged(name); };
    window_.resize(900, 200);
    // A line edit outside both controls, owned by window_, that Leave gives the focus to.
    elsewhere_ = new QLineEdit(&window_);
    elsewhere_->move(0, 150);
    bar_ = Make<gauge::Gaugelet>("bar", 11475, 1020, 0);
    field_ = Make<field::Fieldlet>("field", 3000, 400, 80);
    window_.show();
    // The window is made active and pending events are processed so that focus and clicks are
    // delivered; anything logged during setup is then cleared.
    QApplication::setActiveWindow(&window_);
    QCoreApplication::processEvents();
    log.clear();
  }
  host::SiteBase& Bar() override { return *bar_; }
  host::SiteBase& Field() override { return *field_; }
  // QTest clicks at the centre of the widget that shows the named constituent.
  void Click(std::string_view c) override { QTest::mouseClick(Widget(c), Qt::LeftButton); }
  void DoubleClick(std::string_view c) override { QTest::mouseDClick(Widget(c), Qt::LeftButton); }
  void Type(std::u16string_view text) override {
    // Keys go to whichever widget has the focus, so typing depends on an earlier step having
    // focused the text box.
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdU16String(std::u16string(text)));
  }
  // MouseFocusReason makes the move look like a click elsewhere to the widgets that see the focus
  // change.
  void Leave() override { elsewhere_->setFocus(Qt::MouseFocusReason); }
  void Reload(bool bar) override {
    auto& old = bar ? bar_ : field_;
    host::memory::MemoryPropertyBag bag;
    old->WriteProperties(bag);
    // The new control takes the old one's vertical position.
    const int y = old->y();
    delete old;
    old = bar ? Make<gauge::Gaugelet>("bar", 11475, 1020, y) : Make<field::Fieldlet>("field", 3000, 400, y);
    old->ReadProperties(bag);
    // A child widget created after its parent was shown stays hidden until it is shown.
    old->show();
  }

 private:
  template <class C>
  host::qt::QtControl* Make(const char* name, float width, float height, int y) {
    // window_ is the parent, so the controls are deleted with it; host_ is declared before window_
    // and so is destroyed after them.
    auto* c = new host::qt::QtControl(host_, name, std::make_shared<C>(), &window_);
    c->Initialize();
    c->Resize(width, height);
    c->move(0, y);
    return c;
  }
  // Only field constituents are addressed; no step clicks the bar.
  QWidget* Widget(std::string_view constituent) { return field_->widgetOf(constituent); }

  host::qt::QtHost host_{QLocale::c()};
  QWidget window_;
  QLineEdit* elsewhere_ = nullptr;
  host::qt::QtControl* bar_ = nullptr;
  host::qt::QtControl* field_ = nullptr;
};

class QuickDriver : public Driver {
 public:
  QuickDriver() {
    host_.twipsPerPixel = 15;
    host_.clock = Today();
    host_.showMessageBox = [this](host::quick::MessageBox& box) {
      OnMsgBox(box.text().toStdString());
      return 1;
    };
    host_.onEvent = [this](host::quick::QuickControl& c, std::int32_t dispid, host::ByRefArgs args) {
      OnEvent(c, dispid, args);
    };
    host_.onPropertyChanged = [this](host::quick::QuickControl&, std::string_view name) { OnPropertyChanged(name); };
    window_.resize(900, 200);
    // A plain item, given a size so it covers an area, that takes the focus on Leave.
    elsewhere_.setParentItem(window_.contentItem());
    elsewhere_.setY(150);
    elsewhere_.setSize({50, 20});
    bar_ = Make<gauge::Gaugelet>("bar", 11475, 1020, 0);
    field_ = Make<field::Fieldlet>("field", 3000, 400, 80);
    window_.show();
    window_.requestActivate();
    // The result is checked by the test before any step runs, since every click and key goes
    // through this window.
    shown_ = QTest::qWaitForWindowActive(&window_);
    log.clear();
  }
  ~QuickDriver() override {
    // Both controls are destroyed in the destructor body, bar first, while window_, elsewhere_ and
    // host_ still exist.
    bar_.reset();
    field_.reset();
  }
  bool shown() const { return shown_; }
  host::SiteBase& Bar() override { return *bar_; }
  host::SiteBase& Field() override { return *field_; }
  // Clicks go to the window at the constituent's centre, and the window delivers them to the item
  // found there.
  void Click(std::string_view c) override { QTest::mouseClick(&window_, Qt::LeftButton, {}, Centre(c)); }
  void DoubleClick(std::string_view c) override { QTest::mouseDClick(&window_, Qt::LeftButton, {}, Centre(c)); }
  void Type(std::u16string_view text) override {
    // Each UTF-16 unit is sent as one key click to the window; the typed steps are ASCII only.
    for (char16_t c : text) QTest::keyClick(&window_, static_cast<char>(c));
  }
  void Leave() override { elsewhere_.forceActiveFocus(Qt::MouseFocusReason); }
  void Reload(bool bar) override {
    auto& old = bar ? bar_ : field_;
    host::memory::MemoryPropertyBag bag;
    old->WriteProperties(bag);
    const qreal y = old->y();
    // The old control is destroyed before its replacement is made.
    old.reset();
    old = bar ? Make<gauge::Gaugelet>("bar", 11475, 1020, y) : Make<field::Fieldlet>("field", 3000, 400, y);
    old->ReadProperties(bag);
  }

 private:
  template <class C>
  std::unique_ptr<host::quick::QuickControl> Make(const char* name, float width, float height, qreal y) {
    auto c = std::make_unique<host::quick::QuickControl>(host_, name, std::make_shared<C>(), window_.contentItem());
    c->Initialize();
    c->Resize(width, height);
    c->setY(y);
    return c;
  }
  QPoint Centre(std::string_view constituent) {
    QQuickItem* item = field_->itemOf(constituent);
    // The item's centre mapped into scene coordinates, which for a QQuickWindow are the window's
    // own coordinates.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }

  host::quick::QuickHost host_;
  QQuickWindow window_;
  QQuickItem elsewhere_;
  std::unique_ptr<host::quick::QuickControl> bar_, field_;
  bool shown_ = false;
};

// ---- the run ----

std::string BarProperties(host::SiteBase& c) {
  auto& g = c.As<gauge::Gaugelet>();
  return "Value " + std::to_string(g.Value()) + ", Min " + std::to_string(g.Min()) + ", Max " + std::to_string(g.Max());
}

std::string FieldProperties(host::SiteBase& c) {
  auto& f = c.As<field::Fieldlet>();
  return "Text \"" + U8(f.Text()) + "\", Caption \"" + U8(f.Caption()) + "\", DataType " +
         std::to_string(f.DataType()) + ", Locked " + (f.Locked() ? "True" : "False");
}

// Performs one step: records its line, acts, collects what the host received, then records the
// properties of the control the step touched.
void Take(Driver& d, const Step& s) {
  // These references serve only the property steps; the Save steps go through Reload, and the
  // properties line fetches the control again.
  auto& bar = d.Bar().As<gauge::Gaugelet>();
  auto& field = d.Field().As<field::Fieldlet>();
  // Bar steps end with the bar's properties, and all other steps with the field's.
  const bool onBar = s.action == Do::Value || s.action == Do::Max || s.action == Do::Min || s.action == Do::SaveBar;
  const std::string n = std::to_string(s.number);
  switch (s.action) {
    // The step's line is pushed before the action, so any event the action raises is logged after
    // it.
    case Do::Value: d.log.push_back("Value = " + n), bar.Value(s.number); break;
    case Do::Max: d.log.push_back("Max = " + n), bar.Max(s.number); break;
    case Do::Min: d.log.push_back("Min = " + n), bar.Min(s.number); break;
    case Do::SaveBar: d.log.push_back("saved and loaded again"), d.Reload(true); break;
    case Do::Caption: d.log.push_back("Caption = " + U8(s.text)), field.Caption(std::u16string(s.text)); break;
    case Do::DataType: d.log.push_back("DataType = " + n), field.DataType(static_cast<std::int16_t>(s.number)); break;
    case Do::Lock: d.log.push_back("Locked = " + n), field.Locked(s.number != 0 ? platform::kTrue : 0); break;
    case Do::Click: d.log.push_back("click " + std::string(s.constituent)), d.Click(s.constituent); break;
    case Do::DoubleClick:
      d.log.push_back("double click " + std::string(s.constituent)), d.DoubleClick(s.constituent);
      break;
    case Do::Type: d.log.push_back("type " + U8(s.text)), d.Type(s.text); break;
    case Do::Leave: d.log.push_back("focus leaves"), d.Leave(); break;
    case Do::SaveField: d.log.push_back("saved and loaded again"), d.Reload(false); break;
  }
  // Catch collects what reached the host without passing through a handler, such as the reference
  // host's change notices.
  d.Catch();
  d.log.push_back(onBar ? BarProperties(d.Bar()) : FieldProperties(d.Field()));
}

enum class HostKind { Reference, Widgets, Quick };
// gtest uses this to print the parameter, and the test names below reuse it.
void PrintTo(HostKind k, std::ostream* os) {
  *os << (k == HostKind::Reference ? "Reference" : k == HostKind::Widgets ? "Widgets" : "Quick");
}

class ThreeHosts : public ::testing::TestWithParam<HostKind> {};

TEST_P(ThreeHosts, TheWalkThroughGivesTheSameLog) {
  std::unique_ptr<Driver> driver;
  switch (GetParam()) {
    case HostKind::Reference: driver = std::make_unique<ReferenceDriver>(); break;
    case HostKind::Widgets: driver = std::make_unique<WidgetsDriver>(); break;
    case HostKind::Quick: {
      auto quick = std::make_unique<QuickDriver>();
      // If the window never became active, the test stops here.
      ASSERT_TRUE(quick->shown());
      driver = std::move(quick);
      break;
    }
  }
  // All steps run on one driver, so state carries over: the text typed as "LI" is still there
  // after the reload.
  for (const Step& s : kSteps) Take(*driver, s);
  // As one text, so that a failure shows the lines that differ.
  std::string expected;
  // Both sides end every line with a newline, so an extra or missing last line also shows as a
  // difference.
  for (const char* line : kExpected) expected += std::string(line) + "\n";
  std::string got;
  for (const std::string& line : driver->log) got += line + "\n";
  EXPECT_EQ(got, expected);
}

// Each host runs as its own test instance, named Reference, Widgets or Quick by PrintTo.
INSTANTIATE_TEST_SUITE_P(Walkthrough, ThreeHosts,
                         ::testing::Values(HostKind::Reference, HostKind::Widgets, HostKind::Quick),
                         [](const auto& row) {
                           std::ostringstream name;
                           PrintTo(row.param, &name);
                           return name.str();
                         });

}  // namespace
