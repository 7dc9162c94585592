// Decodes the pictures compiled into gauge_art and checks them against the
// look the progress bar is drawn with.
#include "gauge/art/art.h"
#include "test_support/toolbox_check.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using test_support::Rgb;

// Each picture must decode to exactly this size; DecodePng sizes its buffers from these, and
// Decode stops at the header of a picture of any other size before reading a pixel.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Rows whose mean colour must match RampCase::samples; all lie above both solidFrom rows (286 and
// 295), so they sample the ramp and not the solid part.
constexpr std::array<int, 5> kSampleRows = {0, 64, 128, 192, 256};

// One picture under test: the function returning its bytes, its expected mean colours at
// kSampleRows, and the first row from which every pixel must be exactly the solid colour.
struct RampCase {
  const char* name;
  std::span<const std::uint8_t> (*bytes)();
  std::array<Rgb, 5> samples;  // mean colour of kSampleRows
  int solidFrom;
  Rgb solid;
};

// INSTANTIATE_TEST_SUITE_P runs every RampPictureTest once for each entry, so the Fill and Back
// pictures face the same checks with their own numbers.
const std::array<RampCase, 2> kRamps = {{
    {"Fill",
     gauge::art::FillPicture,
     {{{248, 250, 250}, {205, 221, 233}, {145, 181, 211}, {83, 140, 187}, {33, 106, 168}}},
     286,
     {0x12, 0x60, 0xA2}},
    {"Back",
     gauge::art::BackPicture,
     {{{251, 252, 251}, {212, 237, 214}, {155, 215, 160}, {94, 192, 101}, {42, 172, 52}}},
     295,
     {0x15, 0xA4, 0x20}},
}};

// ---- PNG reading -----------------------------------------------------------

struct Decoded {
  // Header fields filled by png_get_IHDR; SetUp checks them, not Decode, so a wrong header still
  // reaches the test as values it can report.
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  bool hasGamma = false;
  png_fixed_point gamma = 0;
  // Sized by DecodePng to 1024 * 768 * 3 bytes and left all zero when the header does not match.
  std::vector<std::uint8_t> rgb;  // rows of width * 3 bytes
  // Empty after a clean decode; any libpng error or warning message is stored here.
  std::string error;
};

// Cursor over the compiled-in bytes for ReadBytes; at only grows and never passes bytes.size().
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// libpng read callback: copies the next length bytes and advances the cursor; a request beyond the
// remaining bytes calls png_error, which ends in OnError's longjmp instead of reading past the
// span.
void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->at) png_error(png, "read past the end");
  std::copy_n(reader->bytes.data() + reader->at, length, out);
  reader->at += length;
}

// Stores libpng's message in the Decoded registered as error pointer, then jumps back to the
// setjmp in Decode, which frees the structs and returns false.
void OnError(png_structp png, png_const_charp message) {
  static_cast<Decoded*>(png_get_error_ptr(png))->error.assign(message);
  png_longjmp(png, 1);
}

// A warning does not stop decoding, but it leaves error non-empty, so SetUp and the row-colour
// test fail the picture just as they would for an error.
void OnWarning(png_structp png, png_const_charp message) {
  static_cast<Decoded*>(png_get_error_ptr(png))->error.assign(std::string("warning: ") + message);
}

// No C++ object is created after setjmp, so the longjmp skips no destructor.
bool Decode(std::span<const std::uint8_t> bytes, Decoded& out, std::vector<png_bytep>& rows) {
  Reader reader{bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Taken a second time only through png_longjmp from OnError, with the message already stored in
  // out.error.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &out.interlace, nullptr, nullptr);
  out.hasGamma = png_get_gAMA_fixed(png, info, &out.gamma) != 0;
  // The row-bytes check also guarantees that each row fits the kWidth * 3 stride set up below, so
  // png_read_image cannot write past the end of rgb.
  if (out.width != kWidth || out.height != kHeight || out.bitDepth != 8 || out.colourType != PNG_COLOR_TYPE_RGB ||
      png_get_rowbytes(png, info) != kWidth * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;  // header only; the test reports which field is wrong
  }
  // Points each of the kHeight row pointers at its slice of rgb; DecodePng sized rows to kHeight.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = out.rgb.data() + y * kWidth * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// When Decode fails, the result always carries an error: OnError fills it on a libpng error, and
// the fallback here covers a failure to create the libpng structs.
Decoded DecodePng(std::span<const std::uint8_t> bytes) {
  Decoded out;
  out.rgb.resize(std::size_t{kWidth} * kHeight * 3);
  std::vector<png_bytep> rows(kHeight);
  if (!Decode(bytes, out, rows) && out.error.empty()) out.error = "libpng could not start";
  return out;
}

// Reads four bytes as a big-endian number, the byte order PNG uses for chunk lengths and CRCs;
// callers make sure at + 3 is in range.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         std::uint32_t{bytes[at + 3]};
}

// Chunk names in file order, with each chunk's CRC checked.
std::vector<std::string> ChunkNames(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::string> names;
  // An input without the 8-byte PNG signature yields only a marker name, which then fails the IHDR
  // check.
  if (bytes.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
    return {"<no PNG signature>"};
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC over type and data, so
  // it takes 12 + length bytes: an IHDR of length 13 at offset 8 has its CRC over bytes 12 to 28,
  // read at 29, and the next chunk starts at 33.
  std::size_t at = 8;
  while (at < bytes.size()) {
    // Fewer than 12 bytes cannot hold even an empty chunk; the comma operator appends the marker,
    // then returns the names so far.
    if (bytes.size() - at < 12) return names.push_back("<truncated>"), names;
    const std::uint32_t length = BigEndian32(bytes, at);
    // Checked against the bytes left after the 12 fixed ones, which cannot underflow because at
    // least 12 remain here.
    if (length > bytes.size() - at - 12) return names.push_back("<truncated>"), names;
    const auto* type = bytes.data() + at + 4;
    const auto crc = crc32(crc32(0, nullptr, 0), type, length + 4);
    names.emplace_back(reinterpret_cast<const char*>(type), 4);
    // A CRC mismatch is recorded by suffixing the name, so the chunk-order test then fails on that
    // name.
    if (crc != BigEndian32(bytes, at + 8 + length)) names.back() += "<bad crc>";
    at += 12 + std::size_t{length};
  }
  return names;
}

// Row-major, three bytes a pixel: pixel (1, 2) starts at byte (2 * 1024 + 1) * 3 = 6147.
Rgb Pixel(const Decoded& png, int x, int y) {
  const std::uint8_t* p = png.rgb.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 3;
  return {p[0], p[1], p[2]};
}

// Per row: mean of each channel and the largest spread of any channel.
struct RowStats {
  std::array<double, 3> mean;
  int spread;
};

// One pass over the row keeps each channel's lowest value, highest value and sum; spread is then
// the widest channel range, starting from zero because stats is value-initialised.
RowStats Row(const Decoded& png, int y) {
  std::array<int, 3> low = {255, 255, 255}, high = {0, 0, 0};
  std::array<long, 3> sum = {0, 0, 0};
  for (int x = 0; x < kWidth; ++x) {
    const Rgb p = Pixel(png, x, y);
    const std::array<int, 3> c = {p.r, p.g, p.b};
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], c[i]);
      high[i] = std::max(high[i], c[i]);
      sum[i] += c[i];
    }
  }
  RowStats stats{};
  for (std::size_t i = 0; i < 3; ++i) {
    stats.mean[i] = static_cast<double>(sum[i]) / kWidth;
    stats.spread = std::max(stats.spread, high[i] - low[i]);
  }
  return stats;
}

// Lets GoogleTest name a RampCase in failure messages by its name instead of printing its bytes.
void PrintTo(const RampCase& ramp, std::ostream* out) { *out << ramp.name; }

class RampPictureTest : public testing::TestWithParam<RampCase> {
 protected:
  // A fatal assertion here skips the test body, so each test may read png_ and rows_ knowing the
  // picture decoded at the expected size; the statistics of all 768 rows are computed once per
  // test.
  void SetUp() override {
    png_ = DecodePng(GetParam().bytes());
    ASSERT_TRUE(png_.error.empty()) << png_.error;
    ASSERT_EQ(png_.width, png_uint_32{kWidth});
    ASSERT_EQ(png_.height, png_uint_32{kHeight});
    ASSERT_EQ(png_.bitDepth, 8);
    ASSERT_EQ(png_.colourType, PNG_COLOR_TYPE_RGB);
    for (int y = 0; y < kHeight; ++y) rows_[std::size_t(y)] = Row(png_, y);
  }
  Decoded png_;
  std::array<RowStats, kHeight> rows_{};
};

// libpng reports gamma in fixed point at 100000 to 1, so 45000 is a gamma of 0.45.
TEST_P(RampPictureTest, HeaderIsPlainTruecolourWithGamma045) {
  EXPECT_EQ(png_.interlace, PNG_INTERLACE_NONE);
  EXPECT_TRUE(png_.hasGamma);
  EXPECT_EQ(png_.gamma, 45000);
}

// Requires IHDR, then gAMA, then only IDAT, then IEND; at least four names means at least one
// IDAT, and a bad-CRC or truncation marker fails the name it lands on.
TEST_P(RampPictureTest, HoldsOnlyTheChunksItNeeds) {
  const std::vector<std::string> names = ChunkNames(GetParam().bytes());
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names.front(), "IHDR");
  EXPECT_EQ(names[1], "gAMA");
  for (std::size_t i = 2; i + 1 < names.size(); ++i) EXPECT_EQ(names[i], "IDAT") << "chunk " << i;
  EXPECT_EQ(names.back(), "IEND");
}

// Each channel may vary by at most one across a row, which leaves room for dithering.
TEST_P(RampPictureTest, EveryRowIsOneColourWithinOneOfDither) {
  for (int y = 0; y < kHeight; ++y) EXPECT_LE(rows_[std::size_t(y)].spread, 1) << "row " << y;
}

// Each channel's row mean must lie within 1.0 of the sample, which fixes the ramp at five points.
TEST_P(RampPictureTest, PassesThroughTheSampleRows) {
  for (std::size_t k = 0; k < kSampleRows.size(); ++k) {
    const RowStats& row = rows_[std::size_t(kSampleRows[k])];
    const Rgb want = GetParam().samples[k];
    EXPECT_NEAR(row.mean[0], want.r, 1.0) << "red, row " << kSampleRows[k];
    EXPECT_NEAR(row.mean[1], want.g, 1.0) << "green, row " << kSampleRows[k];
    EXPECT_NEAR(row.mean[2], want.b, 1.0) << "blue, row " << kSampleRows[k];
  }
}

TEST_P(RampPictureTest, IsSolidFromItsRowToTheBottom) {
  const Rgb want = GetParam().solid;
  // Every mismatch is counted, but only the first five are reported, so a wholly wrong picture
  // does not flood the log.
  int wrong = 0;
  for (int y = GetParam().solidFrom; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = Pixel(png_, x, y);
      if (p.r != want.r || p.g != want.g || p.b != want.b) {
        if (++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " is " << p.r << "," << p.g << "," << p.b;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The eased ramp comes within half a step of the solid colour some rows early; rounding alone
// made the pictures solid from rows 282 and 291.
TEST_P(RampPictureTest, ReachesTheSolidColourOnlyAtItsRow) {
  const Rgb want = GetParam().solid;
  const auto isSolid = [&](int y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = Pixel(png_, x, y);
      if (p.r != want.r || p.g != want.g || p.b != want.b) return false;
    }
    return true;
  };
  EXPECT_FALSE(isSolid(GetParam().solidFrom - 1)) << "the row before the solid one";
  // Walks up while the row above is also solid; if the row before solidFrom is already solid, this
  // finds how many rows earlier the picture turns solid, and the equality below fails.
  int firstSolid = GetParam().solidFrom;
  while (firstSolid > 0 && isSolid(firstSolid - 1)) --firstSolid;
  EXPECT_EQ(firstSolid, GetParam().solidFrom);
}

// The top row's mean must be at least 245 in every channel.
TEST_P(RampPictureTest, StartsNearWhite) {
  for (double channel : rows_[0].mean) EXPECT_GE(channel, 245.0);
}

// Steps are whole numbers, so easing shows over windows of rows: a linear
// ramp, or one that lands abruptly on the solid colour, fails here.
TEST_P(RampPictureTest, RampIsEasedAndMonotonic) {
  // Checks run from row 0 through the solid row itself, separately for each channel.
  const int end = GetParam().solidFrom;
  constexpr int kWindow = 12;
  for (std::size_t c = 0; c < 3; ++c) {
    for (int y = 1; y <= end; ++y) {
      // A mean may not rise from one row to the next; 0.01 of slack absorbs rounding in the means.
      EXPECT_LE(rows_[std::size_t(y)].mean[c], rows_[std::size_t(y - 1)].mean[c] + 0.01)
          << "channel " << c << " rises at row " << y;
    }
    const auto drop = [&](int from) {
      return rows_[std::size_t(from)].mean[c] - rows_[std::size_t(from + kWindow)].mean[c];
    };
    double middle = 0;
    // The steepest 12-row drop among windows lying at least one window from each end; for Fill,
    // with end 286, they start at rows 12 to 262.
    for (int y = kWindow; y + 2 * kWindow <= end; ++y) middle = std::max(middle, drop(y));
    // The first window, rows 0 to 12, and the last, rows end - 12 to end (274 to 286 for Fill),
    // must each drop less than half the steepest middle one.
    EXPECT_LT(drop(0), middle / 2) << "channel " << c << " at the top";
    EXPECT_LT(drop(end - kWindow), middle / 2) << "channel " << c << " before the solid colour";
  }
}

// Test names get the suffix Fill or Back from each case's name.
INSTANTIATE_TEST_SUITE_P(Pictures, RampPictureTest, testing::ValuesIn(kRamps),
                         [](const testing::TestParamInfo<RampCase>& param) { return std::string(param.param.name); });

// ---- Row colours -----------------------------------------------------------

// What the build took from each picture for a host to draw it without decoding: every pixel of a
// row is that row's colour, for every row, in a decode of the picture itself.
TEST(RowColours, AreThePixelsOfEveryRowOfTheirPicture) {
  struct Case {
    const char* name;
    std::span<const std::uint8_t> (*picture)();
    gauge::art::RowColours (*rows)();
  };
  // Pairs each picture with the row colours the build took from it.
  const Case cases[] = {{"Fill", gauge::art::FillPicture, gauge::art::FillRows},
                        {"Back", gauge::art::BackPicture, gauge::art::BackRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded png = DecodePng(c.picture());
    ASSERT_TRUE(png.error.empty()) << png.error;
    const gauge::art::RowColours rows = c.rows();
    EXPECT_EQ(rows.width, kWidth);
    // One colour of three bytes per row: 768 * 3 = 2304 bytes.
    ASSERT_EQ(rows.rgb.size(), std::size_t{kHeight} * 3);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Row y's colour is bytes 3y to 3y + 2; every decoded pixel of the row must equal it
      // exactly, with none of the dither the ramp tests allow.
      const Rgb want = {rows.rgb[std::size_t(y) * 3], rows.rgb[std::size_t(y) * 3 + 1],
                        rows.rgb[std::size_t(y) * 3 + 2]};
      for (int x = 0; x < kWidth; ++x) {
        const Rgb p = Pixel(png, x, y);
        if (p.r != want.r || p.g != want.g || p.b != want.b) {
          if (++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " is " << p.r << "," << p.g << "," << p.b;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- Toolbox bitmap --------------------------------------------------------

constexpr Rgb kBackground = {0xEC, 0xE9, 0xD8};
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kGreen = {0x00, 0x80, 0x00};

// Painted in order, later regions over earlier ones; bounds inclusive.
struct Region {
  const char* what;
  int top, bottom, left, right;
  Rgb colour;
};
// Later regions overwrite earlier ones: the frame fills rows 2 to 12 across all 16 columns, its
// interior is cleared back to background, leaving a one-pixel black border, and two 4-column green
// blocks sit at columns 2 to 5 and 8 to 11.
constexpr std::array<Region, 5> kToolbox = {{
    {"background", 0, 14, 0, 15, kBackground},
    {"frame", 2, 12, 0, 15, kBlack},
    {"inside the frame", 3, 11, 1, 14, kBackground},
    {"left block", 3, 11, 2, 5, kGreen},
    {"right block", 3, 11, 8, 11, kGreen},
}};

TEST(ToolboxBitmap, HeaderIs16By15BottomUp24Bit) { test_support::ExpectToolboxHeader(gauge::art::ToolboxBitmap()); }

TEST(ToolboxBitmap, PixelsMatchTheLayout) {
  // The background region covers all 15 rows and 16 columns, so every entry of want is painted;
  // want is indexed by row, then column.
  test_support::ToolboxPixels want{};
  for (const Region& region : kToolbox)
    for (int y = region.top; y <= region.bottom; ++y)
      for (int x = region.left; x <= region.right; ++x) want[std::size_t(y)][std::size_t(x)] = region.colour;
  test_support::ExpectToolboxPixels(gauge::art::ToolboxBitmap(), want);
}

}  // namespace
