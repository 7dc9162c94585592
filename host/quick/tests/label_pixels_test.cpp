// The label and the underline as the window shows them, to the device pixel at scale 1 and 2: the
// underline one device pixel on the grid, the label's background over its whole place, its caption
// aligned as set in its fore colour, or the disabled colour.
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "field/fieldlet.h"
#include "field/identity.h"
#include "host/qtgui/colours.h"
#include "host/quick/quick_control.h"
#include "host/stock_constituents.h"

namespace host::quick {
namespace {

constexpr QRgb kWindow = 0xffffffff;
constexpr QRgb kBack = 0xffc0ffc0;                                // the label's background in these tests
constexpr std::int32_t kBackValue = 0x00C0FFC0;                   // the same as a colour value (BGR)
constexpr int kLeft = 10, kTop = 10, kWidth = 120, kHeight = 20;  // the control, in logical pixels

// A field of 120 x 20 logical pixels at (10, 10) in a white window, the label's background light
// green; the test sets its constituents before the window is shown.
class Field {
 public:
  Field() : control_(host_, "Field", std::make_shared<field::Fieldlet>(), window_.contentItem()) {
    window_.resize(300, 200);
    window_.setColor(QColor::fromRgb(kWindow));
    control_.Initialize();
    control_.Resize(kWidth * 15.0f, kHeight * 15.0f);
    control_.setPosition({kLeft, kTop});
    label().BackColor(kBackValue);
  }

  QuickControl& control() { return control_; }
  LabelConstituent& label() { return control_.Named<LabelConstituent>(field::kLabelName); }
  LineConstituent& line() { return control_.Named<LineConstituent>(field::kUnderlineName); }
  // The label alone on the control, its caption aligned as given: the line moved off it.
  void CaptionAlone(std::int16_t alignment, const char16_t* caption) {
    label().alignment = alignment;
    label().Caption(caption);
    line().X1(-150);
    line().X2(-150);
  }
  int scale() const { return static_cast<int>(window_.effectiveDevicePixelRatio()); }

  QImage Shown() {
    window_.show();
    return window_.grabWindow().convertToFormat(QImage::Format_RGB32);
  }

 private:
  QuickHost host_;
  QQuickWindow window_;
  QuickControl control_;
};

struct Box {
  int left, top, right, bottom;  // device pixels, inclusive
  bool operator==(const Box&) const = default;
};

// The smallest box round the pixels for which `is` holds; none if there are none.
template <class Is>
std::optional<Box> BoxOf(const QImage& image, Is is) {
  std::optional<Box> box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (!is(image.pixel(x, y))) continue;
      if (!box) box = Box{x, y, x, y};
      box = Box{std::min(box->left, x), std::min(box->top, y), std::max(box->right, x), std::max(box->bottom, y)};
    }
  return box;
}

int Count(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

struct LineRow {
  const char* name;
  float x1, y1, x2, y2;  // twips in the control
  Box at1, at2;          // its pixels in the window at scale 1 and 2
};
// 15 twips to the logical pixel; the ends round to whole logical pixels and both are drawn.
const LineRow kLines[] = {
    {"the underline as the field lays it out", 0, 285, 1800, 285, {10, 29, 129, 29}, {20, 59, 259, 59}},
    {"level", 37, 150, 1500, 150, {12, 20, 110, 20}, {24, 41, 220, 41}},
    {"level, drawn leftwards", 1500, 150, 37, 150, {12, 20, 110, 20}, {24, 41, 220, 41}},
    {"upright", 300, 30, 300, 200, {30, 12, 30, 23}, {60, 25, 60, 47}},
    {"upright, drawn upwards", 300, 200, 300, 30, {30, 12, 30, 23}, {60, 25, 60, 47}},
    {"of no length", 300, 200, 300, 200, {30, 24, 30, 24}, {60, 47, 60, 47}},
    {"beyond the control's sides", -60, 150, 2000, 150, {10, 20, 129, 20}, {20, 41, 259, 41}},
};

TEST(QuickLinePixelsTest, IsOneDevicePixelOnTheGrid) {
  for (const LineRow& row : kLines) {
    SCOPED_TRACE(row.name);
    Field field;
    field.label().backStyle = 0;  // nothing but the line on the window
    field.label().Caption(u"");
    auto& line = field.line();
    line.X1(row.x1);
    line.X2(row.x2);
    line.Y1(row.y1);
    line.Y2(row.y2);
    const QImage image = field.Shown();
    const QRgb ink = qtgui::ColorOf(kLineColor, QGuiApplication::palette()).rgb();
    const auto box = BoxOf(image, [](QRgb p) { return p != kWindow; });
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, field.scale() == 2 ? row.at2 : row.at1);
    // Every pixel of the box, and none other, in the line's colour.
    EXPECT_EQ(Count(image, ink), (box->right - box->left + 1) * (box->bottom - box->top + 1));
  }
}

TEST(QuickLinePixelsTest, ASlantedLineIsDrawnToo) {
  Field field;
  field.label().backStyle = 0;
  field.label().Caption(u"");
  field.line().X1(0);
  field.line().Y1(0);
  field.line().X2(1500);
  field.line().Y2(150);
  const QImage image = field.Shown();
  const int s = field.scale();
  const auto box = BoxOf(image, [](QRgb p) { return qGray(p) < 128; });
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (Box{kLeft * s, kTop * s, (kLeft + 100) * s, (kTop + 10) * s}));
  // A slant, not a block: far fewer pixels than its box has.
  EXPECT_LT(Count(image, qtgui::ColorOf(kLineColor, QGuiApplication::palette()).rgb()), 2 * (100 * s + 1));
}

// The label's place in the window, in logical pixels.
QRect PlaceOf(Field& field) {
  const auto& l = field.label();
  return field.control().ToPixels(l.left, l.top, l.width, l.height).toRect().translated(kLeft, kTop);
}

// The caption's ink: the pixels clearly darker than its background.
std::optional<Box> InkOf(const QImage& image) {
  return BoxOf(image, [](QRgb p) { return qGray(p) < qGray(kBack) - 60; });
}

TEST(QuickLabelPixelsTest, BackgroundFillsThePlaceUnlessTransparent) {
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    Field field;
    field.label().backStyle = opaque ? 1 : 0;
    field.CaptionAlone(0, u"");
    const QImage image = field.Shown();
    const int s = field.scale();
    const QRgb back = opaque ? kBack : kWindow;
    const QRect place = PlaceOf(field);
    ASSERT_GT(place.height(), 10);
    for (const QPoint p : {place.topLeft(), place.bottomRight(), place.center()})
      EXPECT_EQ(image.pixel(p * s), back) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel((place.left() - 1) * s, place.top() * s), kWindow);
    EXPECT_EQ(image.pixel((place.right() + 1) * s, place.top() * s), kWindow);
    EXPECT_EQ(image.pixel(place.left() * s, (place.bottom() + 1) * s), kWindow);
    if (opaque) {
      EXPECT_EQ(Count(image, kBack), place.width() * s * place.height() * s);
    }
  }
}

struct AlignRow {
  const char* name;
  std::int16_t alignment;
};
const AlignRow kAlignments[] = {{"left", 0}, {"right", 1}, {"centre", 2}};

TEST(QuickLabelPixelsTest, CaptionIsAlignedAsSetAndStaysInItsPlace) {
  for (const AlignRow& row : kAlignments) {
    SCOPED_TRACE(row.name);
    Field field;
    field.CaptionAlone(row.alignment, u"Name");
    const QImage image = field.Shown();
    const int s = field.scale();
    const QRect place = PlaceOf(field);
    const auto ink = InkOf(image.copy(place.x() * s, place.y() * s, place.width() * s, place.height() * s));
    ASSERT_TRUE(ink);
    const int before = ink->left, after = place.width() * s - 1 - ink->right;
    EXPECT_LT(ink->top, 6 * s);  // from the top of the place
    switch (row.alignment) {
      case 0: EXPECT_LE(before, 2 * s) << after; break;
      case 1: EXPECT_LE(after, 2 * s) << before; break;
      default: EXPECT_LE(std::abs(before - after), 2 * s) << before << " " << after;
    }
  }
}

TEST(QuickLabelPixelsTest, CaptionIsCutAtThePlace) {
  Field field;
  // Aligned right, the start of a long caption is cut.
  field.CaptionAlone(1, u"A caption far too long to be shown in the place of the field");
  const QImage image = field.Shown();
  const int s = field.scale();
  const auto ink = InkOf(image);
  ASSERT_TRUE(ink);
  const QRect place = PlaceOf(field);
  EXPECT_GE(ink->left, place.left() * s);
  EXPECT_LE(ink->right, (place.right() + 1) * s - 1);
  EXPECT_LE(ink->bottom, (place.bottom() + 1) * s - 1);
}

TEST(QuickLabelPixelsTest, CaptionIsInItsForeColourOrTheDisabledColour) {
  const QRgb fore = 0xffc00000;
  const QRgb disabled = QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    Field field;
    field.label().foreColor = 0x000000C0;  // BGR
    field.label().Caption(u"Name");
    field.control().setEnabled(enabled);
    const QImage image = field.Shown();
    // The glyphs' stems are wholly the caption's colour; the edges blend it with the background.
    EXPECT_GT(Count(image, enabled ? fore : disabled), 0);
    EXPECT_EQ(Count(image, enabled ? disabled : fore), 0);
  }
}

}  // namespace
}  // namespace host::quick
