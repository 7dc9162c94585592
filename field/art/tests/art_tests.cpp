// Checks the edit field's toolbox bitmap pixel by pixel and the icon's layout.
#include "field/art/art.h"
#include "test_support/toolbox_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

namespace {

using test_support::Little;
using test_support::Rgb;

constexpr Rgb kBackground = {0xEC, 0xE9, 0xD8};

// The picture of a text box, by rows: the two end pixels (columns 0 and 15)
// and the fourteen between them.
struct RowBand {
  int first, last;
  Rgb ends, middle;
};
constexpr std::array<RowBand, 9> kToolboxRows = {{
    {0, 2, kBackground, kBackground},
    {3, 3, {0xF9, 0xF6, 0xE4}, {0xF9, 0xF6, 0xE4}},
    {4, 4, {0xA8, 0xA5, 0x99}, {0x96, 0x94, 0x88}},
    {5, 5, {0, 0, 0}, {0x44, 0x44, 0x46}},
    {6, 9, {0, 0, 0}, {0xFF, 0xFF, 0xFF}},
    {10, 10, {0, 0, 0}, {0x34, 0x34, 0x36}},
    {11, 11, {0xB6, 0xB4, 0xA6}, {0xA8, 0xA6, 0x98}},
    {12, 12, {0xF5, 0xF2, 0xE0}, {0xF5, 0xF2, 0xE0}},
    {13, 14, kBackground, kBackground},
}};

TEST(ToolboxBitmap, HeaderIs16By15BottomUp24Bit) { test_support::ExpectToolboxHeader(field::art::ToolboxBitmap()); }

TEST(ToolboxBitmap, PixelsMatchTheTextBoxPicture) {
  test_support::ToolboxPixels want{};
  int rowsSeen = 0;
  for (const RowBand& band : kToolboxRows)
    for (int y = band.first; y <= band.last; ++y, ++rowsSeen)
      for (int x = 0; x < 16; ++x) want[std::size_t(y)][std::size_t(x)] = (x == 0 || x == 15) ? band.ends : band.middle;
  ASSERT_EQ(rowsSeen, 15);
  test_support::ExpectToolboxPixels(field::art::ToolboxBitmap(), want);
}

// Each image: BITMAPINFOHEADER (height counts colour and mask rows), a
// 256-entry palette, 8-bit rows, then the 1-bit AND mask, rows padded to 4 bytes.
struct IconEntry {
  int size;
  std::uint32_t bytes;
};
constexpr std::array<IconEntry, 2> kIconEntries = {{
    {16, 40 + 256 * 4 + 16 * 16 + 16 * 4},
    {32, 40 + 256 * 4 + 32 * 32 + 32 * 4},
}};

TEST(Icon, DirectoryHolds16And32PixelImagesIn256Colours) {
  const auto ico = field::art::Icon();
  ASSERT_GE(ico.size(), 6u + 16u * kIconEntries.size());
  EXPECT_EQ(Little(ico, 0, 2), 0u);  // reserved
  EXPECT_EQ(Little(ico, 2, 2), 1u);  // icon, not cursor
  ASSERT_EQ(Little(ico, 4, 2), kIconEntries.size());

  std::uint32_t expectedOffset = 6 + 16 * kIconEntries.size();
  for (std::size_t i = 0; i < kIconEntries.size(); ++i) {
    SCOPED_TRACE(kIconEntries[i].size);
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], kIconEntries[i].size);
    EXPECT_EQ(ico[entry + 1], kIconEntries[i].size);
    EXPECT_EQ(ico[entry + 2], 0u);             // colour count 0: 256 colours
    EXPECT_EQ(Little(ico, entry + 4, 2), 1u);  // planes
    EXPECT_EQ(Little(ico, entry + 6, 2), 8u);  // bits per pixel
    const std::uint32_t bytes = Little(ico, entry + 8, 4);
    const std::uint32_t offset = Little(ico, entry + 12, 4);
    EXPECT_EQ(bytes, kIconEntries[i].bytes);
    EXPECT_EQ(offset, expectedOffset);
    ASSERT_LE(std::size_t{offset} + bytes, ico.size());

    EXPECT_EQ(Little(ico, offset, 4), 40u);
    EXPECT_EQ(Little(ico, offset + 4, 4), std::uint32_t(kIconEntries[i].size));
    EXPECT_EQ(Little(ico, offset + 8, 4), std::uint32_t(2 * kIconEntries[i].size));
    EXPECT_EQ(Little(ico, offset + 14, 2), 8u);
    EXPECT_EQ(Little(ico, offset + 16, 4), 0u);  // uncompressed
    expectedOffset += bytes;
  }
  EXPECT_EQ(ico.size(), expectedOffset);
}

// A picture that is all mask, or all one colour, shows nothing in the designer.
TEST(Icon, EachImageShowsSomethingAndIsPartlyTransparent) {
  const auto ico = field::art::Icon();
  ASSERT_GE(ico.size(), 6u + 16u * kIconEntries.size());
  for (std::size_t i = 0; i < kIconEntries.size(); ++i) {
    SCOPED_TRACE(kIconEntries[i].size);
    const std::size_t offset = Little(ico, 6 + 16 * i + 12, 4);
    ASSERT_LE(offset + kIconEntries[i].bytes, ico.size());
    const int size = kIconEntries[i].size;
    const std::size_t pixels = offset + 40 + 256 * 4;
    const std::size_t mask = pixels + std::size_t(size * size);
    const std::size_t maskStride = std::size_t((size + 31) / 32 * 4);
    int opaque = 0;
    std::array<bool, 256> used{};
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const bool masked = (ico[mask + std::size_t(y) * maskStride + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
        if (!masked) {
          ++opaque;
          used[ico[pixels + std::size_t(y * size + x)]] = true;
        }
      }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_LT(opaque, size * size);
    int colours = 0;
    for (bool u : used) colours += u ? 1 : 0;
    EXPECT_GE(colours, 2);
  }
}

}  // namespace
