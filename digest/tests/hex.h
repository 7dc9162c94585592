// Bytes as lower-case hexadecimal without separators, as RFCs and libargon2 print hashes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace digest_test {

inline std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

}  // namespace digest_test
