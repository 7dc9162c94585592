/*
 * Computes an unkeyed BLAKE2b digest of a chosen length. The constructor mixes that length into
 * the chaining words. Update gathers input in a 128-byte buffer and compresses a full block only
 * when more input follows. Final zero-pads the held block, compresses it flagged as last, and
 * writes the leading bytes of the chaining words.
 */
#include "digest/blake2b.h"

#include <desklets/secret.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace digest {

namespace {

// The initial value, SHA-512's (RFC 7693, section 2.6).
constexpr std::array<std::uint64_t, 8> kIv = {
    0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
    0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179,
};

// The message word schedule of each round (section 2.7); rounds 10 and 11 repeat rounds 0 and 1.
constexpr std::uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

constexpr int kRounds = 12;

// Reads eight bytes as one little-endian word: p[7] is shifted in first and ends as the top byte,
// so the bytes 01 00 00 00 00 00 00 00 give 1.
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The mixing function G (section 3.1), rotations 32, 24, 16, 63.
inline void Mix(std::uint64_t v[16], int a, int b, int c, int d, std::uint64_t x, std::uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = std::rotr(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = std::rotr(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = std::rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = std::rotr(v[b] ^ v[c], 63);
}

}  // namespace

Blake2b::Blake2b(std::size_t digestSize) : h_(kIv), digestSize_(digestSize) {
  if (digestSize < 1 || digestSize > kMaxDigestSize) throw std::invalid_argument("BLAKE2b digest size out of range");
  // Parameter block: digest length, no key, fanout 1, depth 1.
  h_[0] ^= 0x01010000 ^ digestSize;
}

Blake2b::~Blake2b() {
  desklets::wipeSecret(h_.data(), sizeof h_);
  desklets::wipeSecret(buffer_.data(), buffer_.size());
}

// The compression function F (section 3.2).
void Blake2b::Compress(const std::uint8_t* block, bool last) {
  std::uint64_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = Load64(block + 8 * i);
  std::uint64_t v[16];
  for (int i = 0; i < 8; ++i) {
    v[i] = h_[i];
    v[i + 8] = kIv[i];
  }
  // The 128-bit count of bytes, including this block, enters v[12] and v[13], and the last flag
  // inverts v[14], so a final block differs from the same bytes compressed earlier.
  v[12] ^= counted_[0];
  v[13] ^= counted_[1];
  if (last) v[14] = ~v[14];
  for (int round = 0; round < kRounds; ++round) {
    const std::uint8_t* s = kSigma[round % 10];
    Mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    Mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    Mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    Mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    Mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    Mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    Mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    Mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  // Both halves of the working vector fold into the chaining words, which carry on into the next
  // block.
  for (int i = 0; i < 8; ++i) h_[i] ^= v[i] ^ v[i + 8];
  desklets::wipeSecret(m, sizeof m);
  desklets::wipeSecret(v, sizeof v);
}

void Blake2b::Update(std::span<const std::uint8_t> bytes) {
  // A full buffer is compressed only once more bytes come: the last block is compressed by Final,
  // flagged as the last.
  while (!bytes.empty()) {
    // Holding a full buffer until more bytes come keeps the true last block for Final; 200 bytes
    // in one call compress the first 128 at a count of 128 and leave 72 held.
    if (held_ == kBlockSize) {
      counted_[0] += kBlockSize;
      // The low counter word wrapped, so its carry goes to the high word.
      if (counted_[0] < kBlockSize) ++counted_[1];
      Compress(buffer_.data(), false);
      held_ = 0;
    }
    const std::size_t take = std::min(bytes.size(), kBlockSize - held_);
    std::copy_n(bytes.data(), take, buffer_.data() + held_);
    held_ += take;
    bytes = bytes.subspan(take);
  }
}

void Blake2b::Final(std::span<std::uint8_t> out) {
  if (out.size() < digestSize_) throw std::invalid_argument("BLAKE2b digest longer than its buffer");
  // The count includes the held bytes but not the zero padding; with no input at all, one zero
  // block is compressed at a count of 0.
  counted_[0] += held_;
  if (counted_[0] < held_) ++counted_[1];
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(held_), buffer_.end(), 0);
  Compress(buffer_.data(), true);
  for (std::size_t i = 0; i < digestSize_; ++i) {
    // Digest byte i is byte i % 8 of word i / 8, least significant first; a 20-byte digest ends
    // with bits 24 to 31 of h_[2].
    out[i] = static_cast<std::uint8_t>(h_[i / 8] >> (8 * (i % 8)));
  }
}

}  // namespace digest
