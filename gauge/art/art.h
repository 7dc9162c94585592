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

}  // namespace gauge::art
