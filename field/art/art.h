// The edit field's artwork, compiled into the library from the files beside
// this header (made by tools/artgen).
#pragma once

#include <cstdint>
#include <span>

namespace field::art {

// BMP, 16 x 15, 24-bit: the control's toolbox picture.
std::span<const std::uint8_t> ToolboxBitmap();
// ICO with a 16 x 16 and a 32 x 32 image in 256 colours: the control's design-time picture.
std::span<const std::uint8_t> Icon();

}  // namespace field::art
