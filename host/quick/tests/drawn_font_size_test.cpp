// A host that draws refuses a font size its toolkit draws nothing in (one that is not positive)
// with 380 and keeps the size it had, on the label and on the text box alike; the reference host,
// which draws nothing, takes any size.
#include <QQuickWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "field/fieldlet.h"
#include "host/memory/control_instance.h"
#include "host/qt/qt_control.h"
#include "host/quick/quick_control.h"
#include "host/stock_constituents.h"

namespace host {
namespace {

constexpr float kTaken = 11;  // the size each constituent has before the row's let

struct Row {
  const char* name;
  float size;
  bool drawn;  // refused on a host that draws
};
const Row kRows[] = {
    {"zero", 0, false},
    {"negative", -3, false},
    {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
    {"half a point", 0.5f, true},
    {"twelve points", 12, true},
};

// The label's and the text box's font size after the let; -1 where the let was refused with 380.
std::pair<float, float> SizesAfter(SiteBase& site, float size) {
  auto& label = site.Named<LabelConstituent>("Lb");
  auto& box = site.Named<TextBoxConstituent>("Txt");
  label.FontSize(kTaken);
  box.FontSize(kTaken);
  const auto let = [size](auto& constituent) -> float {
    try {
      constituent.FontSize(size);
    } catch (const platform::RuntimeError& error) {
      return error.number() == platform::kInvalidPropertyValue && constituent.font.size == kTaken ? -1.0f : -2.0f;
    }
    return constituent.font.size;
  };
  return {let(label), let(box)};
}

void Check(SiteBase& site, bool draws) {
  site.Initialize();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const auto [label, box] = SizesAfter(site, row.size);
    if (draws && !row.drawn) {
      EXPECT_EQ(label, -1.0f);
      EXPECT_EQ(box, -1.0f);
    } else if (std::isnan(row.size)) {
      EXPECT_TRUE(std::isnan(label) && std::isnan(box));
    } else {
      EXPECT_EQ(label, row.size);
      EXPECT_EQ(box, row.size);
    }
  }
}

TEST(DrawnFontSizeTest, TheQuickHostRefusesWhatItCannotDraw) {
  quick::QuickHost host;
  QQuickWindow window;
  quick::QuickControl control(host, "Field", std::make_shared<field::Fieldlet>(), window.contentItem());
  Check(control, true);
}

TEST(DrawnFontSizeTest, TheWidgetsHostRefusesWhatItCannotDraw) {
  qt::QtHost host;
  QWidget window;
  qt::QtControl control(host, "Field", std::make_shared<field::Fieldlet>(), &window);
  Check(control, true);
}

TEST(DrawnFontSizeTest, TheReferenceHostTakesAnySize) {
  memory::MemoryHost host;
  memory::ControlInstance control(host, std::make_shared<field::Fieldlet>());
  Check(control, false);
}

}  // namespace
}  // namespace host
