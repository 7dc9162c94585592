// BLAKE2b (RFC 7693), unkeyed, with any digest length from 1 to 64 bytes: the hash Argon2id is
// built on. The state is wiped when the object goes, since Argon2id feeds it a password.
//
//   Blake2b hash(64);
//   hash.Update(bytes);
//   hash.Final(out);   // out.size() == 64
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace digest {

class Blake2b {
 public:
  static constexpr std::size_t kBlockSize = 128;
  static constexpr std::size_t kMaxDigestSize = 64;

  // digestSize from 1 to kMaxDigestSize; it is part of the hash's parameters, not a truncation.
  explicit Blake2b(std::size_t digestSize);
  ~Blake2b();
  Blake2b(const Blake2b&) = delete;
  Blake2b& operator=(const Blake2b&) = delete;

  void Update(std::span<const std::uint8_t> bytes);
  // The digest, digestSize bytes, into the front of out. Call once.
  void Final(std::span<std::uint8_t> out);

 private:
  void Compress(const std::uint8_t* block, bool last);

  std::array<std::uint64_t, 8> h_;
  std::array<std::uint8_t, kBlockSize> buffer_{};
  std::size_t held_ = 0;           // bytes of buffer_ not yet compressed
  std::uint64_t counted_[2] = {};  // bytes compressed so far, 128 bits
  std::size_t digestSize_;
};

}  // namespace digest
