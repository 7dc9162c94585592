// File formats for the artwork: PNG (smallest of many encoder settings),
// 24-bit BMP and a palettized ICO.
#pragma once

#include "artwork.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace artgen {

struct EncodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Truecolour, no interlace, gAMA 45000, only IHDR gAMA IDAT IEND.
std::vector<std::uint8_t> EncodePng(const Image& image);

std::vector<std::uint8_t> EncodeBmp(const Image& image);

std::vector<std::uint8_t> EncodeIco(std::span<const IndexedImage> images);

}  // namespace artgen
