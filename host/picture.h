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

}  // namespace host
