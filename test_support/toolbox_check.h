// Checks shared by the controls' art tests: the 16 x 15, 24-bit toolbox bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace test_support {

struct Rgb {
  int r, g, b;
};

constexpr int kToolboxWidth = 16;
constexpr int kToolboxHeight = 15;
using ToolboxPixels = std::array<std::array<Rgb, kToolboxWidth>, kToolboxHeight>;  // [y][x], top row first

inline std::uint32_t Little(std::span<const std::uint8_t> b, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | b[at + std::size_t(i)];
  return value;
}

// BITMAPFILEHEADER + BITMAPINFOHEADER of an uncompressed, bottom-up, 24-bit 16 x 15 picture.
inline void ExpectToolboxHeader(std::span<const std::uint8_t> bmp) {
  ASSERT_EQ(bmp.size(), 54u + 15u * 48u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Little(bmp, 2, 4), bmp.size());
  EXPECT_EQ(Little(bmp, 10, 4), 54u);  // pixel data offset
  EXPECT_EQ(Little(bmp, 14, 4), 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(Little(bmp, 18, 4), 16u);  // width
  EXPECT_EQ(Little(bmp, 22, 4), 15u);  // positive height: bottom-up
  EXPECT_EQ(Little(bmp, 26, 2), 1u);   // planes
  EXPECT_EQ(Little(bmp, 28, 2), 24u);  // bits per pixel
  EXPECT_EQ(Little(bmp, 30, 4), 0u);   // uncompressed
}

inline void ExpectToolboxPixels(std::span<const std::uint8_t> bmp, const ToolboxPixels& want) {
  ASSERT_EQ(bmp.size(), 54u + 15u * 48u);
  for (int y = 0; y < kToolboxHeight; ++y) {
    for (int x = 0; x < kToolboxWidth; ++x) {
      // Rows are stored bottom-up, pixels as blue, green, red; a row is 48 bytes, no padding.
      const std::size_t at = 54 + std::size_t(14 - y) * 48 + std::size_t(x) * 3;
      const Rgb w = want[std::size_t(y)][std::size_t(x)];
      EXPECT_TRUE(bmp[at + 2] == w.r && bmp[at + 1] == w.g && bmp[at] == w.b)
          << "pixel " << x << "," << y << " is " << int(bmp[at + 2]) << "," << int(bmp[at + 1]) << "," << int(bmp[at]);
    }
  }
}

}  // namespace test_support
