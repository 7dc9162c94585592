// artrows: writes a picture that is one colour along every row as the colour of each row, a C++
// source that a library compiles beside the picture, so that a host can draw the picture without
// decoding it. Run by the build on the PNG files it embeds:
//
//   artrows <picture.png> <output.cpp> <header> <namespace> <function>
//
// The source defines `RowColours <namespace>::<function>()`, RowColours being declared in
// <header>. A picture with a row of more than one colour, or one that is not 8-bit truecolour,
// is refused and nothing is written: such a picture has no column form.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  png_uint_32 width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows of width * 3 bytes
  std::string error;
};

void OnError(png_structp png, png_const_charp message) {
  static_cast<Picture*>(png_get_error_ptr(png))->error.assign(message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The pixels as the file holds them (no gamma or colour conversion), or an error.
// No C++ object is created after setjmp, so the longjmp skips no destructor.
bool ReadPixels(std::FILE* file, Picture& out, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &out.width, &out.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (bitDepth != 8 || colourType != PNG_COLOR_TYPE_RGB || out.width == 0 || out.height == 0 ||
      out.height > (1u << 16) || png_get_rowbytes(png, info) != std::size_t{out.width} * 3) {
    out.error = "not an 8-bit truecolour picture without alpha";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out.rgb.resize(std::size_t{out.width} * out.height * 3);
  rows.resize(out.height);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = out.rgb.data() + y * out.width * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

Picture Read(const std::string& path) {
  Picture picture;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    picture.error = "cannot open it";
    return picture;
  }
  std::vector<png_bytep> rows;
  if (!ReadPixels(file, picture, rows) && picture.error.empty()) picture.error = "libpng could not read it";
  std::fclose(file);
  return picture;
}

// The first row that is not one colour across, or -1.
long RowOfManyColours(const Picture& p) {
  const std::size_t stride = std::size_t{p.width} * 3;
  for (std::size_t y = 0; y < p.height; ++y) {
    const std::uint8_t* row = p.rgb.data() + y * stride;
    for (std::size_t x = 3; x < stride; ++x)
      if (row[x] != row[x % 3]) return static_cast<long>(y);
  }
  return -1;
}

std::string Source(const Picture& p, const std::string& name, const std::string& header, const std::string& space,
                   const std::string& function) {
  std::ostringstream out;
  out << "// Generated from " << name << " (" << p.width << " x " << p.height << ") by artrows; do not edit.\n"
      << "#include \"" << header << "\"\n\n"
      << "namespace " << space << " {\n\n"
      << "RowColours " << function << "() {\n"
      << "  static constexpr std::uint8_t rgb[" << p.height * 3 << "] = {";
  const std::size_t stride = std::size_t{p.width} * 3;
  for (std::size_t y = 0; y < p.height; ++y) {
    out << (y % 4 == 0 ? "\n     " : "");
    for (std::size_t c = 0; c < 3; ++c) out << ' ' << int{p.rgb[y * stride + c]} << ',';
  }
  out << "\n  };\n"
      << "  return {" << p.width << ", rgb};\n"
      << "}\n\n"
      << "}  // namespace " << space << "\n";
  return out.str();
}

// Written beside the target and renamed, so an interrupted run leaves no half file.
bool Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: artrows <picture.png> <output.cpp> <header> <namespace> <function>\n";
    return 2;
  }
  const std::string input = argv[1];
  const Picture picture = Read(input);
  if (!picture.error.empty()) {
    std::cerr << "artrows: " << input << ": " << picture.error << '\n';
    return 1;
  }
  if (const long row = RowOfManyColours(picture); row >= 0) {
    std::cerr << "artrows: " << input << ": row " << row << " is not one colour across\n";
    return 1;
  }
  const std::string name = std::filesystem::path(input).filename().string();
  if (!Write(argv[2], Source(picture, name, argv[3], argv[4], argv[5]))) {
    std::cerr << "artrows: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
