/*
 * Turns artwork images into file bytes. EncodePng runs libpng once for each combination of filter
 * set, zlib level, strategy and memory level through WritePng, and keeps the smallest result.
 * EncodeBmp and EncodeIco lay out the Windows bitmap and icon structures by hand with Put16 and
 * Put32, both little-endian. A Sink is shared by WriteBytes, which collects the output, and
 * OnError, which stores the message before jumping back to WritePng's setjmp. EncodeIco builds
 * every body first, so the directory can record each body's size and offset before the bodies
 * follow.
 */
#include "encode.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <new>

namespace artgen {
namespace {

constexpr png_fixed_point kGamma = 45000;

// Every combination is tried and the smallest output kept; ties go to the
// earlier one, so the result does not depend on anything but these tables.
constexpr std::array<int, 6> kFilters = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                                         PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
constexpr std::array<int, 4> kStrategies = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE};
constexpr std::array<int, 2> kMemLevels = {8, 9};
constexpr int kMinLevel = 1, kMaxLevel = 9;

// One trial's libpng filter set and zlib settings, as EncodePng hands them to WritePng.
struct PngSettings {
  int filters, level, strategy, memLevel;
};

// Reached from WriteBytes through the io pointer and from OnError through the error pointer;
// EncodePng makes a fresh one per trial, so one trial's bytes never mix with another's.
struct Sink {
  std::vector<std::uint8_t> bytes;
  std::array<char, 256> error{};  // no allocation inside libpng's error path
};

// Turns a failed append into png_error, so it leaves through OnError's longjmp and WritePng
// returns false, instead of an exception crossing libpng's C frames.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->bytes.insert(sink->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

// The bytes go straight into the vector, so there is nothing to flush.
void Flush(png_structp) {}

// snprintf truncates a long message to 255 characters plus the terminator. The longjmp is
// required: an error handler must not return to libpng.
void OnError(png_structp png, png_const_charp message) {
  auto& error = static_cast<Sink*>(png_get_error_ptr(png))->error;
  std::snprintf(error.data(), error.size(), "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; they do not change the bytes written.
void OnWarning(png_structp, png_const_charp) {}

// Only C calls after setjmp, and every C++ object lives in the caller or was
// made before it, so the longjmp skips no destructor.
bool WritePng(const Image& image, const PngSettings& settings, std::vector<png_bytep>& rows, Sink& sink) {
  // A null result leaves sink.error empty, which EncodePng reports as "cannot start".
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // setjmp returns nonzero only when OnError jumps back here; by then sink.error holds libpng's
  // message.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteBytes, Flush);
  // 8 bits per channel RGB matches the packed 3-byte Rgb rows that EncodePng points into.
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA_fixed(png, info, kGamma);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
  png_set_compression_level(png, settings.level);
  png_set_compression_strategy(png, settings.strategy);
  png_set_compression_mem_level(png, settings.memLevel);
  // 15 is the largest window zlib takes.
  png_set_compression_window_bits(png, 15);
  // One IDAT chunk: each extra chunk costs 12 bytes.
  png_set_compression_buffer_size(png, 1U << 22);
  png_write_info(png, info);
  // rows must hold one pointer per image row, image.height in all.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Low byte first; bits above 0xFFFF are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

// Rows are padded to a multiple of 4 bytes. Width 16 at 24 bits: (384 + 31) / 32 * 4 = 48. At 1
// bit: (16 + 31) / 32 * 4 = 4.
std::uint32_t Stride(int width, int bitsPerPixel) {
  return static_cast<std::uint32_t>((width * bitsPerPixel + 31) / 32 * 4);
}

// Eleven fields, 4+4+4+2+2+4+4+4+4+4+4 = 40 bytes, which is the size written first.
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitsPerPixel, std::uint32_t imageSize) {
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);  // planes
  Put16(out, static_cast<unsigned>(bitsPerPixel));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 0);  // horizontal resolution: unspecified
  Put32(out, 0);  // vertical resolution: unspecified
  Put32(out, 0);  // colours used: all that the bit depth allows
  Put32(out, 0);  // important colours: all
}

// Adds zeros until the row that began at rowStart is stride long; a row already that long is left
// as it is.
void Pad(std::vector<std::uint8_t>& out, std::size_t rowStart, std::uint32_t stride) {
  while (out.size() - rowStart < stride) out.push_back(0);
}

// One icon body: info header, a 256-entry palette, 8-bit colour rows, then 1-bit mask rows, both
// bottom-up. At 16 x 16 that is 40 + 1024 + 16 * 16 + 16 * 4 = 1384 bytes; at 32 x 32 it is 2216.
std::vector<std::uint8_t> IcoImage(const IndexedImage& image) {
  if (image.width <= 0 || image.width > 256 || image.height != image.width || image.palette.size() != 256 ||
      image.indices.size() != static_cast<std::size_t>(image.width * image.height))
    throw EncodeError("icon image is not a square palettized picture of at most 256 pixels");
  const std::uint32_t pixelStride = Stride(image.width, 8);
  const std::uint32_t maskStride = Stride(image.width, 1);
  std::vector<std::uint8_t> out;
  // The height counts the colour rows and the mask rows together.
  PutInfoHeader(out, image.width, 2 * image.height, 8,
                (pixelStride + maskStride) * static_cast<std::uint32_t>(image.height));
  // Each palette entry is blue, green, red and a zero byte, 1024 bytes for the 256 entries checked
  // above.
  for (const Rgb& colour : image.palette) {
    out.insert(out.end(), {colour.b, colour.g, colour.r, 0});
  }
  // Last row first, as the positive height means bottom-up.
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) out.push_back(image.indices[static_cast<std::size_t>(y * image.width + x)]);
    Pad(out, start, pixelStride);
  }
  // A set mask bit hides the pixel. Bits past the width are set too, and the leftmost pixel of
  // each group of 8 ends in the top bit.
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x0 = 0; x0 < image.width; x0 += 8) {
      unsigned bits = 0;
      for (int x = x0; x < x0 + 8; ++x) {
        const bool masked =
            x >= image.width || image.indices[static_cast<std::size_t>(y * image.width + x)] == kTransparent;
        bits = (bits << 1) | (masked ? 1U : 0U);
      }
      out.push_back(static_cast<std::uint8_t>(bits));
    }
    Pad(out, start, maskStride);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    throw EncodeError("picture size does not match its pixels");
  // Because Rgb is packed, row pointers can go straight into the pixel vector with no copy.
  static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB");
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  auto* base = reinterpret_cast<png_bytep>(const_cast<Rgb*>(image.pixels.data()));
  // Row y starts y * width * 3 bytes in; for width 1024, row 2 starts at byte 6144.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * static_cast<std::size_t>(image.width) * 3;

  std::vector<std::uint8_t> best;
  // 6 filter sets x 9 levels x 4 strategies x 2 memory levels gives 432 encodings of the same
  // rows.
  for (int filters : kFilters) {
    for (int level = kMinLevel; level <= kMaxLevel; ++level) {
      for (int strategy : kStrategies) {
        for (int memLevel : kMemLevels) {
          Sink sink;
          // The first failed trial ends the search with its message.
          if (!WritePng(image, {filters, level, strategy, memLevel}, rows, sink))
            throw EncodeError("libpng: " +
                              (sink.error[0] == 0 ? std::string("cannot start") : std::string(sink.error.data())));
          // Strictly smaller only, so on a tie the earlier combination wins.
          if (best.empty() || sink.bytes.size() < best.size()) best = std::move(sink.bytes);
        }
      }
    }
  }
  return best;
}

// Writes a 14-byte file header and a 40-byte info header, so the pixels start at 54. A 16 x 15
// picture has stride 48, 720 bytes of pixels and a file size of 774.
std::vector<std::uint8_t> EncodeBmp(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    throw EncodeError("bitmap size does not match its pixels");
  const std::uint32_t stride = Stride(image.width, 24);
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(image.height);
  constexpr std::uint32_t kHeaders = 14 + 40;
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, kHeaders + imageSize);
  Put32(out, 0);  // reserved
  Put32(out, kHeaders);
  PutInfoHeader(out, image.width, image.height, 24, imageSize);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
    Pad(out, start, stride);
  }
  return out;
}

// The directory is a 6-byte header plus a 16-byte entry per image, so the first body starts at 6 +
// 16n. With the 16 and 32 pixel icons that is 38, and the second body starts at 38 + 1384 = 1422.
std::vector<std::uint8_t> EncodeIco(std::span<const IndexedImage> images) {
  if (images.empty() || images.size() > 0xFFFF) throw EncodeError("an icon holds 1 to 65535 images");
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const IndexedImage& image : images) bodies.push_back(IcoImage(image));

  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(images[i].width & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<std::uint8_t>(images[i].height & 0xFF));
    out.push_back(0);  // colour count: 0 means 256
    out.push_back(0);  // reserved
    Put16(out, 1);     // planes
    Put16(out, 8);     // bits per pixel
    Put32(out, static_cast<std::uint32_t>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace artgen
