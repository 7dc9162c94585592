// Design-time data of Gaugelet: the constituents the host creates before Initialize.
#include <memory>

#include "gauge/art/art.h"
#include "gauge/gaugelet.h"
#include "host/font.h"

namespace gauge {

namespace {
using host::ConstituentKind;
using host::FontDesc;
using platform::Variant;

// Lengths in twips, colours as colour values.
constexpr float kSurfaceWidth = 11475, kSurfaceHeight = 1020;
// The label is a 255-twip strip 360 twips down, running from 510 to 11055 twips across the 11475 x
// 1020 surface.
constexpr float kLabelLeft = 510, kLabelTop = 360, kLabelWidth = 10545, kLabelHeight = 255;
constexpr std::int32_t kLabelForeColor = 0x00E0E0E0;  // light grey
constexpr std::int16_t kBackStyleTransparent = 0;
constexpr std::int16_t kAlignCentre = 2;
// Both pictures are 10000 x 1000 twips at the top of the surface; the fill starts 480 twips to the
// right of the back picture.
constexpr float kFrontLeft = 570, kBackLeft = 90, kImageTop = 0, kImageWidth = 10000, kImageHeight = 1000;
constexpr std::int32_t kControlBackColor = static_cast<std::int32_t>(0x8000000F);  // button face
// Written into each picture's property bag as _extentx and _extenty.
constexpr std::int32_t kImageExtentX = 17648, kImageExtentY = 1773;                // HIMETRIC

const FontDesc kLabelFont = {u"宋体", 10.5f, 400, 134};
const FontDesc kImageFont = {u"宋体", 9.0f, 400, 134};

// Each call makes a new shared StdFont, so every constituent gets its own font object and not one
// instance shared by all.
Variant Font(const FontDesc& f) { return Variant::Object(std::make_shared<host::StdFont>(f)); }

// Property bag of one picture constituent: the PNG bytes under data, its source path under picup,
// the image font, the extents, and the remaining flags set to false.
std::vector<host::Setting> ImageBag(std::span<const std::uint8_t> png, const char16_t* source) {
  return {
      {"_extentx", Variant::Long(kImageExtentX)},
      {"_extenty", Variant::Long(kImageExtentY)},
      {"data", Variant::Bytes({png.begin(), png.end()})},
      {"blnenabled", Variant::Boolean(false)},
      {"lbfonts", Font(kImageFont)},
      {"picup", Variant::String(source)},
      {"lbautoposition", Variant::Boolean(false)},
      {"ischangepic", Variant::Boolean(false)},
  };
}

// Pairs a picture's file with the width and row colours the build took from that same picture.
host::PictureRows Rows(std::span<const std::uint8_t> file, art::RowColours rows) {
  return {file, rows.width, rows.rgb};
}

// The trailing members start empty and are filled below; constituents are pushed bottom first, so
// reordering the pushes changes which one is stacked over which.
host::ControlDesign MakeDesign() {
  host::ControlDesign d{kSurfaceWidth, kSurfaceHeight, kControlBackColor, {}, {}, {}};
  // From the bottom of the stacking order up: back picture, fill picture, text.
  d.constituents.push_back({std::string(kBackPictureName),
                            ConstituentKind::Object,
                            "Pictokit.ucAPNG",
                            {{"Left", Variant::Single(kBackLeft)},
                             {"Top", Variant::Single(kImageTop)},
                             {"Width", Variant::Single(kImageWidth)},
                             {"Height", Variant::Single(kImageHeight)},
                             {"Visible", Variant::Boolean(true)}},
                            ImageBag(art::BackPicture(), u"art\\back.png")});
  // The fill picture starts hidden in the design, while the back picture is visible.
  d.constituents.push_back({std::string(kFillPictureName),
                            ConstituentKind::Object,
                            "Pictokit.ucAPNG",
                            {{"Left", Variant::Single(kFrontLeft)},
                             {"Top", Variant::Single(kImageTop)},
                             {"Width", Variant::Single(kImageWidth)},
                             {"Height", Variant::Single(kImageHeight)},
                             {"Visible", Variant::Boolean(false)}},
                            ImageBag(art::FillPicture(), u"art\\fill.png")});
  // The text label has no class string; it is transparent and centred, reads 0% and has tab index
  // 0.
  d.constituents.push_back({std::string(kTextLabelName),
                            ConstituentKind::Label,
                            "",
                            {{"Left", Variant::Single(kLabelLeft)},
                             {"Top", Variant::Single(kLabelTop)},
                             {"Width", Variant::Single(kLabelWidth)},
                             {"Height", Variant::Single(kLabelHeight)},
                             {"Caption", Variant::String(u"0%")},
                             {"ForeColor", Variant::Long(kLabelForeColor)},
                             {"BackStyle", Variant::Integer(kBackStyleTransparent)},
                             {"Alignment", Variant::Integer(kAlignCentre)},
                             {"Font", Font(kLabelFont)},
                             {"TabIndex", Variant::Integer(0)}},
                            {}});
  // The pictures again as their rows, so that a host draws the first bar without decoding them.
  d.pictureRows = {Rows(art::BackPicture(), art::BackRows()), Rows(art::FillPicture(), art::FillRows())};
  return d;
}
}  // namespace

// MakeDesign runs on the first call only, under C++'s thread-safe initialisation of local statics;
// every later call returns the same object.
const host::ControlDesign& GaugeletDesign() {
  static const host::ControlDesign design = MakeDesign();
  return design;
}

// Every Gaugelet returns the one shared design.
const host::ControlDesign& Gaugelet::Design() const { return GaugeletDesign(); }

}  // namespace gauge
