// The pixels of the controls' artwork, before any file format.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace artgen {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Row-major, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Palettized image for the icon; index kTransparent is masked out.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // row-major, top row first
  std::vector<Rgb> palette;           // 256 entries
};
inline constexpr std::uint8_t kTransparent = 0;

Image GaugeFillPicture();
Image GaugeBackPicture();
Image GaugeToolbox();
Image FieldToolbox();
IndexedImage FieldIcon(int size);  // 16 or 32

}  // namespace artgen
