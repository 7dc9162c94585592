// The MD5 engine: RFC 1321's message processing over bytes appended in any number of calls,
// starting from four initial chaining words of our own (see digest/README.md).
//
// One computation: StartDigest, AppendBytes any number of times, FinishDigest, then read
// ChainWords. The engine does not guard that order. Failures are run-time errors (6, 9); after
// one, the computation is unusable until the next StartDigest.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace digest {

// One of RFC 1321's 32-bit words. Held unsigned: the bit pattern is the word, and unsigned
// arithmetic wraps modulo 2^32 where signed arithmetic would overflow.
using Word = std::uint32_t;

// Initial chaining words A, B, C, D, in ChainWords order.
using InitialValues = std::array<Word, 4>;

// Ours: the first 32 bits of the fractional parts of the square roots of 2, 3, 5 and 7.
// Every installation that verifies our digests must use these same four words.
inline constexpr InitialValues kSealtextInitialValues = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A};
// RFC 1321's, for checking the engine against the published algorithm and other MD5 tools.
inline constexpr InitialValues kRfc1321InitialValues = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// The most one AppendBytes takes; its offsets are 16-bit counters.
inline constexpr std::int32_t kMaxAppendCount = 32767;
// FinishDigest's bit count (ByteTotal x 8) must fit a signed 32-bit integer.
inline constexpr std::int32_t kMaxFinishByteTotal = 268435455;

class Engine {
 public:
  explicit Engine(const InitialValues& initialValues = kSealtextInitialValues) : initialValues_(initialValues) {}

  void StartDigest();
  // Appends bytes[0 .. count - 1]. Error 6 when ByteTotal + count passes 2147483647 (nothing
  // changes) or count is 32,768 or more; 9 when count exceeds the array; 5 for a negative count.
  void AppendBytes(std::int32_t count, std::span<const std::uint8_t> bytes);
  // Appends the padding and the length field. Error 6, before any padding, when ByteTotal is
  // 268,435,456 or more.
  void FinishDigest();

  const std::array<Word, 4>& ChainWords() const { return ChainWords_; }
  std::int32_t ByteTotal() const { return ByteTotal_; }
  const std::array<std::uint8_t, 64>& BlockBuffer() const { return BlockBuffer_; }
  // Clears the block buffer in a way the compiler keeps: after a digest it still holds the last
  // block, which for a short input is the input itself.
  void WipeBlockBuffer() noexcept;

  // An unfinished computation can be saved and carried on later, as Go's hashes allow; it is
  // also how the tests reach totals near 2^31 without digesting 2 GiB first.
  struct State {
    std::array<Word, 4> ChainWords;
    std::int32_t ByteTotal;
    std::array<std::uint8_t, 64> BlockBuffer;
  };
  State SaveState() const { return {ChainWords_, ByteTotal_, BlockBuffer_}; }
  // Error 5 for a negative ByteTotal.
  void RestoreState(const State& state);

 private:
  void CompressBlock(std::span<const std::uint8_t, 64> block);

  InitialValues initialValues_;
  std::array<Word, 4> ChainWords_{};
  std::int32_t ByteTotal_ = 0;
  std::array<std::uint8_t, 64> BlockBuffer_{};
};

// The word operations of the block function, exposed so that their edge cases can be tested.

// Folds an unsigned value 0 .. 4294967295 into a word, rounded to the nearest whole number
// (halves to even) as a signed 32-bit conversion would. Error 6 below 0, at 4294967296 or above,
// for NaN, and for fractions that round out of the signed range.
Word FoldAndRound(double value);
inline Word WordFromUnsigned(double value) {
  // Whole numbers in range, all that the engine passes, need no folding or rounding.
  if (value >= 0 && value < 4294967296.0) {
    const auto whole = static_cast<Word>(value);
    if (static_cast<double>(whole) == value) return whole;
  }
  return FoldAndRound(value);
}

// Circular left shift by bits mod 32, the remainder taking the sign of bits; a remainder of 0 or
// below leaves the value as it is (the original shifts one bit at a time, bits times).
inline Word RotateLeft(Word value, std::int32_t bits) {
  bits %= 32;
  return bits <= 0 ? value : std::rotl(value, bits);
}

inline Word AddWords(Word a, Word b) { return a + b; }
inline Word AddFourWords(Word a, Word b, Word c, Word d) { return a + b + c + d; }

[[noreturn]] void RaiseSubscriptOutOfRange();

// Packs bytes little-endian into words: word j / 4 from bytes j .. j + 3 for j = 0, 4, ... below
// count. Error 9 when either array is too short.
inline void BytesToWords(std::int16_t count, std::span<Word> words, std::span<const std::uint8_t> bytes) {
  if (count <= 0) return;
  const std::size_t wordCount = (static_cast<std::size_t>(count) + 3) / 4;
  if (words.size() < wordCount || bytes.size() < wordCount * 4) RaiseSubscriptOutOfRange();
  for (std::size_t j = 0; j < wordCount * 4; j += 4) {
    Word w;
    std::memcpy(&w, &bytes[j], sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
    words[j / 4] = w;  // bytes[j] + bytes[j + 1] * 256 + bytes[j + 2] * 65536 + bytes[j + 3] * 16777216
  }
}

}  // namespace digest
