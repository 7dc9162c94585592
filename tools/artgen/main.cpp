// artgen: writes the controls' artwork into a source tree.
//
//   artgen <source-root>
//
// Writes gauge/art/{fill.png,back.png,toolbox.bmp} and
// field/art/{toolbox.bmp,icon.ico} under <source-root>. The output depends
// only on this program, libpng and zlib, so running it again gives the same bytes.
#include "artwork.h"
#include "encode.h"

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct Output {
  const char* path;
  std::function<std::vector<std::uint8_t>()> make;
};

const std::array<Output, 5> kOutputs = {{
    {"gauge/art/fill.png", [] { return artgen::EncodePng(artgen::GaugeFillPicture()); }},
    {"gauge/art/back.png", [] { return artgen::EncodePng(artgen::GaugeBackPicture()); }},
    {"gauge/art/toolbox.bmp", [] { return artgen::EncodeBmp(artgen::GaugeToolbox()); }},
    {"field/art/toolbox.bmp", [] { return artgen::EncodeBmp(artgen::FieldToolbox()); }},
    {"field/art/icon.ico",
     [] {
       const std::array<artgen::IndexedImage, 2> images = {artgen::FieldIcon(16), artgen::FieldIcon(32)};
       return artgen::EncodeIco(images);
     }},
}};

// Written to a temporary file beside the target and renamed over it, so a
// failure never leaves a half-written picture behind.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::path temporary = path;
  temporary += ".artgen-tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + temporary.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("cannot rename " + temporary.string() + " to " + path.string() + ": " + error.message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
    std::cerr << "usage: artgen <source-root>\n"
                 "writes the gauge and field artwork under <source-root>/gauge/art and <source-root>/field/art\n";
    return 2;
  }
  const fs::path root(argv[1]);
  try {
    for (const Output& output : kOutputs) {
      const fs::path folder = (root / output.path).parent_path();
      std::error_code error;
      if (!fs::is_directory(folder, error)) {
        std::cerr << "artgen: " << folder.string() << " is not a folder\n";
        return 1;
      }
    }
    for (const Output& output : kOutputs) {
      const std::vector<std::uint8_t> bytes = output.make();
      WriteFile(root / output.path, bytes);
      std::cout << output.path << ": " << bytes.size() << " bytes\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "artgen: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
