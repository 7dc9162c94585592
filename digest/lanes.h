// The block function on many independent messages side by side: one message per 32-bit lane of
// a SIMD register. Messages of one block go in by DigestShort*, the others by the batch entry
// (batch.cpp) one block per kernel call. Each instruction set lives in a source file of its own
// whose functions carry it as a target attribute, and is called only when the CPU has that set;
// what they share is written once in lanes_kernel.h.
//
// Layout, for L lanes: `words` holds message word k of lane n at words[k * L + n] (16 x L words,
// one 64-byte block per lane); `state` holds chaining word A, B, C, D of lane n at
// state[0 * L + n] .. state[3 * L + n]. Both are 64-byte aligned. A kernel compresses the block
// of every lane into that lane's chaining words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "digest/batch.h"
#include "digest/digest_text.h"

namespace digest::lanes {

// Two register groups per kernel, so that one group's steps fill the other's waits: each step
// needs the word its predecessor has just produced.
inline constexpr std::size_t kAvx2Lanes = 16;    // 2 x 8
inline constexpr std::size_t kAvx512Lanes = 32;  // 2 x 16

void CompressAvx2(std::uint32_t* state, const std::uint32_t* words);
void CompressAvx512(std::uint32_t* state, const std::uint32_t* words);

// The longest message whose padding fits its own block.
inline constexpr std::size_t kMaxShortSize = 55;

// What a message of n <= kMaxShortSize bytes needs ORed onto its zero-filled block: 0x80 at byte n
// and the bit count in bytes 56 .. 59 (1 byte end marker :: 0-63 zero bytes :: 8 byte length).
alignas(64) inline constexpr auto kShortPadding = [] {
  std::array<std::array<std::uint8_t, 64>, kMaxShortSize + 1> pads{};
  for (std::size_t n = 0; n <= kMaxShortSize; ++n) {
    pads[n][n] = 0x80;
    pads[n][56] = static_cast<std::uint8_t>(n * 8);
    pads[n][57] = static_cast<std::uint8_t>(n * 8 >> 8);
  }
  return pads;
}();

// Digest every message of at most kMaxShortSize bytes into its result and leave the others (and
// their results) alone; returns how many were left. initialWords: A, B, C, D.
std::size_t DigestShortAvx2(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                            const std::uint32_t* initialWords);
std::size_t DigestShortAvx512(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                              const std::uint32_t* initialWords);

// The 16 hexadecimal digits, for a vector table lookup by nibble.
alignas(16) inline constexpr char kHexDigits[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// The i-th text of texts written `stride` characters apart: 32 for texts, 33 for lines, whose
// ending is written after it.
template <std::size_t stride = kDigestTextLength>
std::span<char, kDigestTextLength> TextAt(char* texts, std::size_t i) {
  return std::span<char, kDigestTextLength>(texts + stride * i, kDigestTextLength);
}
// Writes the i-th text at texts, `stride` characters apart, and the line ending of a line.
template <std::size_t stride>
void WriteTextAt(const BatchDigest& result, char* texts, std::size_t i) {
  WriteDigestText(result.ChainWords, TextAt<stride>(texts, i));
  if constexpr (stride == kDigestLineLength) texts[stride * i + kDigestTextLength] = '\n';
}

// WriteDigestTexts, WriteDigestLines and NarrowAscii of batch.h on one instruction set each.
void WriteTextsAvx2(std::span<const BatchDigest> results, char* texts);
void WriteTextsAvx512(std::span<const BatchDigest> results, char* texts);
void WriteLinesAvx2(std::span<const BatchDigest> results, char* lines);
void WriteLinesAvx512(std::span<const BatchDigest> results, char* lines);
bool NarrowAsciiAvx2(std::u16string_view text, std::uint8_t* out);
bool NarrowAsciiAvx512(std::u16string_view text, std::uint8_t* out);
// BatchOperations::findNewlines on each path; the scalar one is also the others' way with a tail.
bool FindNewlinesScalar(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits);
bool FindNewlinesAvx2(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits);
bool FindNewlinesAvx512(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits);

}  // namespace digest::lanes
