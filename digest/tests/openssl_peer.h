// OpenSSL's MD5 as the independent peer of our engine. Its context is started from other initial
// words by setting them before the first update, which OpenSSL's MD5_CTX allows.
#pragma once

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace digest_test {

using Digest = std::array<std::uint8_t, 16>;
using Words = std::array<std::uint32_t, 4>;

inline Digest OpenSslDigest(std::span<const std::uint8_t> bytes, const Words& initialWords) {
  MD5_CTX context;
  MD5_Init(&context);
  context.A = initialWords[0];
  context.B = initialWords[1];
  context.C = initialWords[2];
  context.D = initialWords[3];
  MD5_Update(&context, bytes.data(), bytes.size());
  Digest digest;
  MD5_Final(digest.data(), &context);
  return digest;
}

// Finishes a computation that has already taken byteTotal bytes, reaching chaining words
// `words`, with the last byteTotal mod 64 of them waiting in `pending`.
inline Digest OpenSslFinishFrom(const Words& words, std::uint64_t byteTotal,
                                std::span<const std::uint8_t, 64> pending) {
  MD5_CTX context;
  MD5_Init(&context);
  context.A = words[0];
  context.B = words[1];
  context.C = words[2];
  context.D = words[3];
  context.Nl = static_cast<MD5_LONG>(byteTotal << 3);
  context.Nh = static_cast<MD5_LONG>(byteTotal >> 29);
  context.num = static_cast<unsigned int>(byteTotal % 64);
  std::memcpy(context.data, pending.data(), context.num);
  Digest digest;
  MD5_Final(digest.data(), &context);
  return digest;
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string UpperHex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const std::uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

}  // namespace digest_test
