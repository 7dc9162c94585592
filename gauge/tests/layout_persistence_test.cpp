/*
 * Tests layout at creation and on resize, saving to and loading from property bags, the design's
 * constituents and settings, and loading the built library by path. Layout numbers follow from the
 * design surface of 11475 x 1020 and the label height of 255. For example, the label's top is
 * (1020 - 255) / 2 = 382.5. LayoutBar is not wrapped in PassOver, so its errors reach the host.
 * Each load and save of a key is wrapped in PassOver, so a key that fails keeps its field while
 * the others go on, and loading runs no range check.
 */
#include <cstring>

#include "gauge/art/art.h"
#include "gauge/tests/fixture.h"
#include "host/font.h"
#include "platform/error.h"
#include "platform/library.h"

namespace gauge::testing {
namespace {

using host::memory::MemoryPropertyBag;
using platform::Variant;

// Initialize sets the defaults, then moves both pictures over the whole surface and centres the
// label vertically. It makes no refresh, so the caption is not set.
TEST(BarCreation, InitializeLaysOutOverTheDesignSurface) {
  host::memory::MemoryHost host;
  host::memory::ControlInstance bar(host, std::make_shared<Gaugelet>());
  bar.Initialize();
  EXPECT_EQ(host.log.Actions(), (Lines{"Initialize", "pngBack.Move 0, 0, 11475, 1020",
                                       "pngFront.Move 0, 0, 11475, 1020", "Label1.Move 0, 382.5, 11475"}));
  // Sizes are read afresh for each use: w and h for each Move, then h, the label's height, w.
  EXPECT_EQ(host.log.Only({Action::Get}),
            (Lines{"UserControl.Width -> 11475", "UserControl.Height -> 1020", "UserControl.Width -> 11475",
                   "UserControl.Height -> 1020", "UserControl.Height -> 1020", "Label1.Height -> 255",
                   "UserControl.Width -> 11475"}));
  // LayoutBar reads the label's height but never sets it. Label1.Move passes only left, top and
  // width.
  EXPECT_EQ(bar.label("Label1").height, 255);  // the label keeps its height
  // The image control's Move takes Left as a single and Top as a 16-bit integer.
  const auto& args = bar.object("pngFront").lastMoveArgs;
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0].type(), platform::VarType::Single);
  EXPECT_EQ(args[1].type(), platform::VarType::Integer);
  EXPECT_EQ(args[2].type(), platform::VarType::Single);
  EXPECT_EQ(args[3].type(), platform::VarType::Single);
}

// The failing Move in LayoutBar ends Initialize with error 7. The defaults were set before the
// layout, and the label keeps its design top of 360 because its Move is never reached.
TEST(BarCreation, FailingLayoutEndsInitializeWithItsError) {
  host::memory::MemoryHost host;
  host::memory::ControlInstance bar(host, std::make_shared<Gaugelet>());
  host.Fail("pngFront.Move", 7);
  try {
    bar.Initialize();
    FAIL() << "Initialize should fail";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), 7);
  }
  EXPECT_EQ(bar.As<Gaugelet>().Max(), 100);  // the defaults came first
  EXPECT_EQ(bar.label("Label1").top, 360);   // the label was not reached
}

// A deliberate difference from a layout that leaves the fill as wide as the bar: a bar that shows
// full while it reads 30% is a wrong picture, so a resize ends with a refresh.
TEST_F(BarTest, ResizeBringsTheFillBackToValueOverMax) {
  // At 6000 x 600 the label's top is (600 - 255) / 2 = 172.5, and the fill is 0.3 * 6000 = 1800.
  // The refresh sends no notification and no yield.
  Put(100, 0, 30);
  bar->Resize(6000, 600);
  EXPECT_EQ(Actions(), (Lines{"Resize 6000 x 600", "pngBack.Move 0, 0, 6000, 600", "pngFront.Move 0, 0, 6000, 600",
                              "Label1.Move 0, 172.5, 6000", "Label1.Caption = \"30%\"", "pngFront.Visible = True",
                              "pngFront.Width = 1800"}));
  EXPECT_TRUE(front().visible);
  EXPECT_EQ(front().width, 1800);
  EXPECT_EQ(host.log.Count("PropertyChanged \"Value\"") + host.log.Count("DoEvents"), 0u);  // a refresh only
}

TEST_F(BarTest, ResizeOfAnEmptyBarKeepsTheFillHidden) {
  // The layout moves the fill, and the refresh with Value 0 keeps it hidden.
  bar->Resize(6000, 600);
  EXPECT_FALSE(front().visible);
  EXPECT_EQ(label().caption, u"0%");
}

// A Max of 0 from saved state: the refresh after the layout fails at its division, and the
// resize still succeeds with the layout done.
TEST_F(BarTest, RefreshThatFailsAfterAResizeIsNoErrorForTheHost) {
  // Loading runs no range check, so Max 0 and Value 30 are taken as they are. The refresh during
  // the load and the one after the resize both fail at Share, before the caption is set. The fill
  // stays as wide as the bar and the caption stays "30%".
  Put(100, 0, 30);
  MemoryPropertyBag bag;
  bag.Put("Max", Variant::Long(0));
  bag.Put("Value", Variant::Long(30));
  bar->ReadProperties(bag);
  host.log.Clear();
  EXPECT_NO_THROW(bar->Resize(6000, 600));
  EXPECT_EQ(Actions(), (Lines{"Resize 6000 x 600", "pngBack.Move 0, 0, 6000, 600", "pngFront.Move 0, 0, 6000, 600",
                              "Label1.Move 0, 172.5, 6000"}));
  EXPECT_EQ(label().caption, u"30%");
}

TEST_F(BarTest, BarLowerThanItsLabelPutsTheLabelAboveTheTop) {
  // (100 - 255) / 2 = -77.5. The top is not clamped.
  bar->Resize(2000, 100);
  EXPECT_EQ(label().top, -77.5f);
}

TEST_F(BarTest, ResizeFailureStopsTheLayoutThere) {
  // The failing Label1.Height get ends LayoutBar after both picture moves. The error leaves Resize
  // before its refresh and reaches the host.
  host.Fail("Label1.Height", 5, Access::Get);
  EXPECT_THROW(bar->Resize(6000, 600), platform::RuntimeError);
  EXPECT_EQ(back().width, 6000);
  EXPECT_EQ(front().width, 6000);
  EXPECT_EQ(label().width, 11475);  // as Initialize left it: the label was not moved again
  EXPECT_EQ(label().top, 382.5f);
}

TEST_F(BarTest, SaveWritesThreeKeysAndValueEqualToMinNeedsNoEntry) {
  // Each WriteProperty passes a default. This bag stores no entry when the value equals its
  // default, and the default for Value is Long(min_), 500 here. On load Value then falls back to
  // Long(min_), and min_ has just been read as 500, so Min must be read before Value. The caption
  // is 500 / 1000 = 50%.
  Put(1000, 500, 500);
  MemoryPropertyBag bag(&host.log);
  bar->WriteProperties(bag);
  EXPECT_EQ(host.log.Only({Action::Bag}),
            (Lines{"WriteProperty \"Max\" = 1000", "WriteProperty \"Min\" = 500", "WriteProperty \"Value\" = 500"}));
  EXPECT_FALSE(bag.Has("Value"));

  host::memory::ControlInstance copy(host, std::make_shared<Gaugelet>());
  copy.Initialize();
  copy.ReadProperties(bag);
  auto& loaded = copy.As<Gaugelet>();
  EXPECT_EQ(loaded.Max(), 1000);
  EXPECT_EQ(loaded.Min(), 500);
  EXPECT_EQ(loaded.Value(), 500);
  EXPECT_EQ(copy.label("Label1").caption, u"50%");
}

TEST_F(BarTest, SaveAndLoadGiveTheValuesBack) {
  // 300 / 400 gives "75%" and a fill width of 0.75 * 11475 = 8606.25.
  Put(400, 100, 300);
  MemoryPropertyBag bag;
  bar->WriteProperties(bag);
  host::memory::ControlInstance copy(host, std::make_shared<Gaugelet>());
  copy.Initialize();
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.As<Gaugelet>().Max(), 400);
  EXPECT_EQ(copy.As<Gaugelet>().Min(), 100);
  EXPECT_EQ(copy.As<Gaugelet>().Value(), 300);
  EXPECT_EQ(copy.label("Label1").caption, u"75%");
  EXPECT_TRUE(copy.object("pngFront").visible);
  EXPECT_EQ(copy.object("pngFront").width, 0.75f * 11475);
}

TEST_F(BarTest, FailingSaveStepIsPassedOver) {
  Put(400, 100, 300);
  MemoryPropertyBag bag;
  // The failing write of Max is passed over, and Min and Value are still written.
  bag.FailWrite("Max", 5);
  EXPECT_NO_THROW(bar->WriteProperties(bag));
  EXPECT_FALSE(bag.Has("Max"));
  EXPECT_EQ(bag.entries().at("Min"), Variant::Long(100));
  EXPECT_EQ(bag.entries().at("Value"), Variant::Long(300));
}

struct LoadCase {
  const char* name;
  std::function<void(MemoryPropertyBag&)> prepare;
  std::int32_t max, min, value;
  const char16_t* caption;
  bool fillShown;
};
void PrintTo(const LoadCase& row, std::ostream* os) { *os << row.name; }

class Load : public BarTest, public ::testing::WithParamInterface<LoadCase> {};

// Each row starts from the initialized defaults 100, 0, 0. Loading sets the fields directly, so no
// row may notify or show the message box.
TEST_P(Load, ReadsEveryKeyItCanAndRefreshes) {
  const auto& c = GetParam();
  MemoryPropertyBag bag;
  c.prepare(bag);
  EXPECT_NO_THROW(bar->ReadProperties(bag));
  EXPECT_EQ(g().Max(), c.max);
  EXPECT_EQ(g().Min(), c.min);
  EXPECT_EQ(g().Value(), c.value);
  EXPECT_EQ(label().caption, c.caption);
  EXPECT_EQ(front().visible, c.fillShown);
  EXPECT_EQ(host.log.Count("PropertyChanged \"Max\"") + host.log.Count("MsgBox \"无效的值\", 0"), 0u);
}

// An empty bag leaves the defaults, and Value 0 keeps the fill hidden. A loaded Min of 7 becomes
// Value's default, which gives 7 / 100.
INSTANTIATE_TEST_SUITE_P(
    Table, Load,
    ::testing::Values(LoadCase{"EmptyBag", [](auto&) {}, 100, 0, 0, u"0%", false},
                      LoadCase{"ValueDefaultsToLoadedMin", [](auto& b) { b.Put("Min", Variant::Long(7)); }, 100, 7, 7,
                               u"7%", true},
                      LoadCase{"OutsideTheRulesStaysAsLoaded",
                               [](auto& b) {
                                 b.Put("Max", Variant::Long(10));
                                 // A Min of -5 is outside the rules yet is loaded as it is, and 30
                                 // / 10 shows "300%".
                                 b.Put("Min", Variant::Long(-5));
                                 b.Put("Value", Variant::Long(30));
                               },
                               10, -5, 30, u"300%", true},
                      LoadCase{"TextAndFractionsConvert",
                               [](auto& b) {
                                 b.Put("Max", Variant::String(u"200"));
                                 // CLng turns the text "200" into 200 and 50.5 into 50, so the
                                 // caption is 50 / 200 = 25%.
                                 b.Put("Value", Variant::Double(50.5));
                               },
                               200, 0, 50, u"25%", true},
                      LoadCase{"UnconvertibleKeyKeepsItsFieldAndLoadingGoesOn",
                               [](auto& b) {
                                 // The failing conversion of "lots" keeps Max at 100, and the two
                                 // keys after it still load.
                                 b.Put("Max", Variant::String(u"lots"));
                                 b.Put("Min", Variant::Long(10));
                                 b.Put("Value", Variant::Long(40));
                               },
                               100, 10, 40, u"40%", true},
                      LoadCase{"UnreadableKeyKeepsItsField",
                               [](auto& b) {
                                 // The failing read keeps Min at 0 even though the bag holds 10.
                                 // Value is read from its own entry.
                                 b.FailRead("Min", 5);
                                 b.Put("Min", Variant::Long(10));
                                 b.Put("Value", Variant::Long(40));
                               },
                               100, 0, 40, u"40%", true},
                      LoadCase{"OverflowingValueKeepsItsField", [](auto& b) { b.Put("Value", Variant::Double(1e10)); },
                               100, 0, 0, u"0%", false}),
    test_support::RowName());

// Share divides before RefreshBar sets anything, so with Max 0 the load logs nothing after
// ReadProperties, and the display keeps 30%. Text() divides the same way and raises
// kDivisionByZero.
TEST_F(BarTest, SavedMaxOfZeroLoadsAndTheRefreshFailsAtItsDivision) {
  Put(100, 0, 30);
  g().Value(30);
  MemoryPropertyBag bag;
  bag.Put("Max", Variant::Long(0));
  bag.Put("Value", Variant::Long(30));
  host.log.Clear();
  EXPECT_NO_THROW(bar->ReadProperties(bag));
  EXPECT_EQ(g().Max(), 0);
  EXPECT_EQ(g().Value(), 30);
  EXPECT_EQ(label().caption, u"30%");  // the display keeps what it showed
  EXPECT_TRUE(Actions() == Lines{"ReadProperties"});
  try {  // nor is there a text to give
    g().Text();
    ADD_FAILURE() << "Text() gave a text with Max 0";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kDivisionByZero);
  }

  // Value 0 does not reach the early return that hides the fill, because the division comes first.
  // The caption stays as it was.
  bag.Put("Value", Variant::Long(0));  // 0 / 0 fails the same way
  EXPECT_NO_THROW(bar->ReadProperties(bag));
  EXPECT_EQ(g().Value(), 0);
  EXPECT_EQ(label().caption, u"30%");
}

TEST(BarDesign, ConstituentsAndTheirSettings) {
  // The constituents are listed from the bottom of the stacking order up. The positions checked
  // below are design values, seen here because this instance is never initialized. Initialize's
  // layout replaces them.
  const host::ControlDesign& d = GaugeletDesign();
  EXPECT_EQ(d.width, 11475);
  EXPECT_EQ(d.height, 1020);
  ASSERT_EQ(d.constituents.size(), 3u);
  EXPECT_EQ(d.constituents[0].name, "pngBack");  // bottom of the stacking order
  EXPECT_EQ(d.constituents[1].name, "pngFront");
  EXPECT_EQ(d.constituents[2].name, "Label1");

  host::memory::MemoryHost host;
  host::memory::ControlInstance bar(host, std::make_shared<Gaugelet>());
  const auto& label = bar.label("Label1");
  EXPECT_EQ(label.caption, u"0%");
  EXPECT_EQ(label.foreColor, 0x00E0E0E0);
  EXPECT_EQ(label.backStyle, 0);
  EXPECT_EQ(label.alignment, 2);
  EXPECT_EQ(label.font, (host::FontDesc{u"宋体", 10.5f, 400, 134}));
  EXPECT_EQ(label.tabIndex, 0);
  EXPECT_EQ(label.left, 510);
  EXPECT_EQ(label.top, 360);
  EXPECT_EQ(label.width, 10545);
  EXPECT_EQ(label.height, 255);

  struct Image {
    const char* name;
    float left;
    bool visible;
    std::span<const std::uint8_t> png;
  } images[] = {{"pngFront", 570, false, art::FillPicture()}, {"pngBack", 90, true, art::BackPicture()}};
  // For each picture, the design bag must carry the checked settings. Its data must be the art
  // bytes and begin with the standard PNG file signature.
  for (const auto& i : images) {
    SCOPED_TRACE(i.name);
    const auto& o = bar.object(i.name);
    EXPECT_EQ(o.progId, "Pictokit.ucAPNG");
    EXPECT_EQ(o.left, i.left);
    EXPECT_EQ(o.top, 0);
    EXPECT_EQ(o.width, 10000);
    EXPECT_EQ(o.height, 1000);
    EXPECT_EQ(o.visible, i.visible);
    EXPECT_EQ(*o.BagEntry("_extentx"), Variant::Long(17648));
    EXPECT_EQ(*o.BagEntry("_extenty"), Variant::Long(1773));
    EXPECT_EQ(*o.BagEntry("blnenabled"), Variant::Boolean(false));
    EXPECT_EQ(*o.BagEntry("lbautoposition"), Variant::Boolean(false));
    EXPECT_EQ(*o.BagEntry("ischangepic"), Variant::Boolean(false));
    EXPECT_EQ(o.BagEntry("picup")->type(), platform::VarType::String);
    auto font = std::dynamic_pointer_cast<host::StdFont>(o.BagEntry("lbfonts")->AsObject());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->desc(), (host::FontDesc{u"宋体", 9.0f, 400, 134}));
    const auto& data = o.BagEntry("data")->AsBytes();
    ASSERT_EQ(data.size(), i.png.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), i.png.begin()));
    EXPECT_EQ(std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  }
}

TEST(BarLibrary, LoadsCreatesByProgIdAndHandsOutItsToolboxPicture) {
  // Loads the built library from GAUGEKIT_PATH and checks the identity published through
  // identity.cpp. The toolbox picture must be at least as long as the bitmap file and info
  // headers, and it starts with "BM".
  auto lib = platform::Library::Load(GAUGEKIT_PATH);
  const auto& components = lib->Components();
  EXPECT_EQ(components.typeLib.name, "Gaugekit");
  EXPECT_EQ(components.typeLib.libid, "{656EED00-1973-470E-884F-AE93CE44B886}");
  EXPECT_EQ(components.typeLib.majorVersion, 4);
  EXPECT_EQ(components.typeLib.minorVersion, 0);
  const platform::ClassInfo* cls = platform::FindClass(components, "Gaugekit.Gaugelet");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->clsid, "{A96DC711-F01C-45F3-85ED-8C541919DF09}");
  EXPECT_EQ(cls->defaultInterface.iid, "{9B24A478-E06B-48B1-9959-BE124CDBD5DC}");
  ASSERT_NE(cls->eventInterface, nullptr);
  EXPECT_EQ(cls->eventInterface->iid, "{BCFA8B01-FD6D-452E-BCDA-D9CCD68CE788}");
  EXPECT_TRUE(cls->eventInterface->members.empty());
  EXPECT_EQ(cls->miscStatus, 0x20191u);
  EXPECT_TRUE(cls->isControl);

  auto bmp = components.resource(cls->toolboxBitmapResource);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(cls->toolboxBitmapResource, 30000);

  // An instance from the library, placed on the host and driven by name.
  auto object = lib->CreateObject("{A96DC711-F01C-45F3-85ED-8C541919DF09}");
  auto control = std::dynamic_pointer_cast<host::UserControl>(object);
  ASSERT_TRUE(control);
  host::memory::MemoryHost host;
  host::memory::ControlInstance bar(host, control);
  bar.Initialize();
  // A let by name goes through Invoke to Value(42), which shows 42 / 100 as "42%". A name the
  // library does not know makes CreateObject raise.
  object->Let("Value", Variant::Long(42));
  EXPECT_EQ(object->Get("Value"), Variant::Long(42));
  EXPECT_EQ(bar.label("Label1").caption, u"42%");
  EXPECT_THROW(lib->CreateObject("Gaugekit.Nothing"), platform::RuntimeError);
}

}  // namespace
}  // namespace gauge::testing
