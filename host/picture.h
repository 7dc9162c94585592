// Pictures as the container hands them to a control: empty, or the bytes of an image file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace host {

class Picture {
 public:
  Picture() = default;  // the empty picture
  explicit Picture(std::vector<std::uint8_t> bytes)
      : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}

  bool empty() const { return bytes_ == nullptr || bytes_->empty(); }
  std::span<const std::uint8_t> bytes() const {
    return bytes_ ? std::span<const std::uint8_t>(*bytes_) : std::span<const std::uint8_t>();
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

// A picture that is one colour along every row, as the colour of each row beside the file they
// were taken from: a host handed that very file may draw it from these, without decoding it. The
// spans refer to storage that lives as long as the control's library.
struct PictureRows {
  std::span<const std::uint8_t> file;  // the image file the colours were taken from
  std::int32_t width = 0;              // of the picture, in pixels
  std::span<const std::uint8_t> rgb;   // red, green, blue of each row, top row first
};

}  // namespace host
