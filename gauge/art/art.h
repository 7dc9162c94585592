// The progress bar's artwork, compiled into the library from the files
// beside this header (made by tools/artgen).
#pragma once

#include <cstdint>
#include <span>

namespace gauge::art {

// PNG, 1024 x 768: the fill shown by pngFront.
std::span<const std::uint8_t> FillPicture();
// PNG, 1024 x 768: the background shown by pngBack.
std::span<const std::uint8_t> BackPicture();
// BMP, 16 x 15, 24-bit: the control's toolbox picture.
std::span<const std::uint8_t> ToolboxBitmap();

// A picture that is one colour along every row, as the colour of each row: taken from the
// picture's file by the build, which refuses a picture with a row of more than one colour.
struct RowColours {
  std::int32_t width;                 // of the picture, in pixels
  std::span<const std::uint8_t> rgb;  // red, green, blue of each row, top row first
};
// The rows of FillPicture and of BackPicture.
RowColours FillRows();
RowColours BackRows();

}  // namespace gauge::art
