#include "artwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace artgen {
namespace {

// The progress bar's pictures: eased vertical ramps from near white into a
// solid colour. Mean colours of the sample rows; the ramp passes through them.
constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 768;
constexpr std::array<int, 5> kSampleRows = {0, 64, 128, 192, 256};

struct Ramp {
  std::array<Rgb, 5> samples;
  int solidFrom;
  Rgb solid;
};

constexpr Ramp kFillRamp = {
    {{{248, 250, 250}, {205, 221, 233}, {145, 181, 211}, {83, 140, 187}, {33, 106, 168}}}, 286, {0x12, 0x60, 0xA2}};
constexpr Ramp kBackRamp = {
    {{{251, 252, 251}, {212, 237, 214}, {155, 215, 160}, {94, 192, 101}, {42, 172, 52}}}, 295, {0x15, 0xA4, 0x20}};

// Toolbox pictures, 16 x 15, one string per row, one letter per pixel.
struct Ink {
  char letter;
  Rgb colour;
};

constexpr std::array<Ink, 3> kGaugeInks = {{
    {'.', {0xEC, 0xE9, 0xD8}},  // toolbox background
    {'k', {0x00, 0x00, 0x00}},  // frame
    {'g', {0x00, 0x80, 0x00}},  // blocks
}};
constexpr std::array<const char*, 15> kGaugeToolbox = {
    "................",  //  0
    "................",  //  1
    "kkkkkkkkkkkkkkkk",  //  2
    "k.gggg..gggg...k",  //  3
    "k.gggg..gggg...k",  //  4
    "k.gggg..gggg...k",  //  5
    "k.gggg..gggg...k",  //  6
    "k.gggg..gggg...k",  //  7
    "k.gggg..gggg...k",  //  8
    "k.gggg..gggg...k",  //  9
    "k.gggg..gggg...k",  // 10
    "k.gggg..gggg...k",  // 11
    "kkkkkkkkkkkkkkkk",  // 12
    "................",  // 13
    "................",  // 14
};

constexpr std::array<Ink, 11> kFieldInks = {{
    {'.', {0xEC, 0xE9, 0xD8}},  // toolbox background
    {'L', {0xF9, 0xF6, 0xE4}},  // light, row 3
    {'l', {0xF5, 0xF2, 0xE0}},  // light, row 12
    {'E', {0xA8, 0xA5, 0x99}},  // row 4 ends
    {'G', {0x96, 0x94, 0x88}},  // row 4
    {'e', {0xB6, 0xB4, 0xA6}},  // row 11 ends
    {'g', {0xA8, 0xA6, 0x98}},  // row 11
    {'k', {0x00, 0x00, 0x00}},  // sides
    {'D', {0x44, 0x44, 0x46}},  // row 5
    {'d', {0x34, 0x34, 0x36}},  // row 10
    {'w', {0xFF, 0xFF, 0xFF}},  // inside
}};
constexpr std::array<const char*, 15> kFieldToolbox = {
    "................",  //  0
    "................",  //  1
    "................",  //  2
    "LLLLLLLLLLLLLLLL",  //  3
    "EGGGGGGGGGGGGGGE",  //  4
    "kDDDDDDDDDDDDDDk",  //  5
    "kwwwwwwwwwwwwwwk",  //  6
    "kwwwwwwwwwwwwwwk",  //  7
    "kwwwwwwwwwwwwwwk",  //  8
    "kwwwwwwwwwwwwwwk",  //  9
    "kddddddddddddddk",  // 10
    "egggggggggggggge",  // 11
    "llllllllllllllll",  // 12
    "................",  // 13
    "................",  // 14
};

// The field's icon: the text "ab" with a caret on a white field over an
// underline. Drawn at 16 x 16; the 32 x 32 image doubles every pixel.
// Palette index = position in this table; ' ' is transparent.
constexpr std::array<Ink, 4> kIconInks = {{
    {' ', {0x00, 0x00, 0x00}},
    {'w', {0xFF, 0xFF, 0xFF}},
    {'k', {0x00, 0x00, 0x00}},
    {'u', {0x00, 0x00, 0x80}},
}};
constexpr std::array<const char*, 16> kIcon = {
    "                ",  //  0
    "                ",  //  1
    "                ",  //  2
    "wwwwwwwwwwwwwwww",  //  3
    "wwwwwwwkwwwwwkww",  //  4
    "wwwkkwwkwwwwwkww",  //  5
    "wwwwwkwkkkwwwkww",  //  6
    "wwwkkkwkwwkwwkww",  //  7
    "wwkwwkwkwwkwwkww",  //  8
    "wwwkkkwkkkwwwkww",  //  9
    "wwwwwwwwwwwwwkww",  // 10
    "wwwwwwwwwwwwwwww",  // 11
    "uuuuuuuuuuuuuuuu",  // 12
    "                ",  // 13
    "                ",  // 14
    "                ",  // 15
};

template <std::size_t N, std::size_t Rows>
Image Paint(const std::array<Ink, N>& inks, const std::array<const char*, Rows>& rows) {
  Image image{16, static_cast<int>(Rows), {}};
  for (const char* row : rows) {
    for (std::string_view letters(row); char letter : letters) {
      bool found = false;
      for (const Ink& ink : inks) {
        if (ink.letter == letter) {
          image.pixels.push_back(ink.colour);
          found = true;
        }
      }
      if (!found) throw std::logic_error("toolbox picture uses an unknown letter");
    }
  }
  if (image.pixels.size() != static_cast<std::size_t>(image.width * image.height))
    throw std::logic_error("toolbox picture rows are not 16 wide");
  return image;
}

// Monotone cubic (Fritsch-Butland slopes) through the knots, with zero slope
// at both ends so the steps are small at the top and at the solid colour.
double Interpolate(const std::array<double, 6>& x, const std::array<double, 6>& y, double at) {
  constexpr std::size_t n = 6;
  std::array<double, n - 1> secant{};
  for (std::size_t k = 0; k + 1 < n; ++k) secant[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
  std::array<double, n> slope{};
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const double d0 = secant[k - 1], d1 = secant[k];
    if (d0 * d1 <= 0) continue;
    const double h0 = x[k] - x[k - 1], h1 = x[k + 1] - x[k];
    slope[k] = 3 * (h0 + h1) / ((2 * h1 + h0) / d0 + (h1 + 2 * h0) / d1);
  }
  std::size_t k = 0;
  while (k + 2 < n && at > x[k + 1]) ++k;
  const double h = x[k + 1] - x[k];
  const double t = (at - x[k]) / h;
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * slope[k] + (-2 * t3 + 3 * t2) * y[k + 1] +
         (t3 - t2) * h * slope[k + 1];
}

// The exact level of one channel at a row.
double Level(const Ramp& ramp, std::uint8_t Rgb::*channel, int row) {
  if (row >= ramp.solidFrom) return ramp.solid.*channel;
  std::array<double, 6> x{}, y{};
  for (std::size_t k = 0; k < kSampleRows.size(); ++k) {
    x[k] = kSampleRows[k];
    y[k] = ramp.samples[k].*channel;
  }
  x[5] = ramp.solidFrom;
  y[5] = ramp.solid.*channel;
  return Interpolate(x, y, row);
}

// One channel of a row: the level rounded, one colour across. Where the eased ramp comes within
// half a step of the solid colour, rounding would land on it some rows early; there the row stays
// one step short of it instead, so that the solid colour starts at its own row and every row is
// still one colour (which lets a host draw the picture as one scaled column).
void FillChannel(double level, std::uint8_t solid, bool beforeSolid, std::uint8_t Rgb::*channel, Rgb* row) {
  long value = std::lround(level);
  if (beforeSolid && value == solid) value += level < solid ? -1 : 1;
  for (long x = 0; x < kPictureWidth; ++x) row[x].*channel = static_cast<std::uint8_t>(value);
}

Image RampPicture(const Ramp& ramp) {
  Image image{kPictureWidth, kPictureHeight, {}};
  image.pixels.resize(static_cast<std::size_t>(kPictureWidth * kPictureHeight));
  constexpr std::array<std::uint8_t Rgb::*, 3> kChannels = {&Rgb::r, &Rgb::g, &Rgb::b};
  for (int row = 0; row < kPictureHeight; ++row) {
    Rgb* pixels = image.pixels.data() + static_cast<std::size_t>(row * kPictureWidth);
    for (auto channel : kChannels)
      FillChannel(Level(ramp, channel, row), ramp.solid.*channel, row < ramp.solidFrom, channel, pixels);
  }
  return image;
}

}  // namespace

Image GaugeFillPicture() { return RampPicture(kFillRamp); }
Image GaugeBackPicture() { return RampPicture(kBackRamp); }
Image GaugeToolbox() { return Paint(kGaugeInks, kGaugeToolbox); }
Image FieldToolbox() { return Paint(kFieldInks, kFieldToolbox); }

IndexedImage FieldIcon(int size) {
  if (size != 16 && size != 32) throw std::invalid_argument("the icon comes in 16 and 32 pixels");
  const int scale = size / 16;
  IndexedImage icon{size, size, {}, std::vector<Rgb>(256, Rgb{0, 0, 0})};
  for (std::size_t i = 0; i < kIconInks.size(); ++i) icon.palette[i] = kIconInks[i].colour;
  for (int y = 0; y < size; ++y) {
    const std::string_view row(kIcon[static_cast<std::size_t>(y / scale)]);
    if (row.size() != 16) throw std::logic_error("icon rows are not 16 wide");
    for (int x = 0; x < size; ++x) {
      const char letter = row[static_cast<std::size_t>(x / scale)];
      std::uint8_t index = 0;
      while (kIconInks[index].letter != letter) {
        if (++index == kIconInks.size()) throw std::logic_error("icon uses an unknown letter");
      }
      icon.indices.push_back(index);
    }
  }
  return icon;
}

}  // namespace artgen
