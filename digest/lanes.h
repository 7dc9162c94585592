// The block function on many independent messages side by side: one message per 32-bit lane of
// a SIMD register. The batch entry (batch.cpp) feeds the lanes; each kernel lives in a source file
// of its own whose functions carry their instruction set as a target attribute, and is called
// only when the CPU has that set.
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

#include "digest/batch.h"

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
// their results) alone. initialWords: A, B, C, D.
void DigestShortAvx2(std::span<const std::span<const std::uint8_t>> messages,
                     std::span<BatchDigest> results, const std::uint32_t* initialWords);
void DigestShortAvx512(std::span<const std::span<const std::uint8_t>> messages,
                       std::span<BatchDigest> results, const std::uint32_t* initialWords);

}  // namespace digest::lanes

// RFC 1321's 64 steps in order (section 3.4), as in block.cpp: round function, the four working
// words in that step's order, message word, shift, constant T[i] = floor(4294967296 * |sin(i)|).
#define DIGEST_MD5_STEPS(STEP)                      \
  /* Round 1. */                                    \
  STEP(F, a, b, c, d, 0, 7, 0xD76AA478)    /*  1 */ \
  STEP(F, d, a, b, c, 1, 12, 0xE8C7B756)   /*  2 */ \
  STEP(F, c, d, a, b, 2, 17, 0x242070DB)   /*  3 */ \
  STEP(F, b, c, d, a, 3, 22, 0xC1BDCEEE)   /*  4 */ \
  STEP(F, a, b, c, d, 4, 7, 0xF57C0FAF)    /*  5 */ \
  STEP(F, d, a, b, c, 5, 12, 0x4787C62A)   /*  6 */ \
  STEP(F, c, d, a, b, 6, 17, 0xA8304613)   /*  7 */ \
  STEP(F, b, c, d, a, 7, 22, 0xFD469501)   /*  8 */ \
  STEP(F, a, b, c, d, 8, 7, 0x698098D8)    /*  9 */ \
  STEP(F, d, a, b, c, 9, 12, 0x8B44F7AF)   /* 10 */ \
  STEP(F, c, d, a, b, 10, 17, 0xFFFF5BB1)  /* 11 */ \
  STEP(F, b, c, d, a, 11, 22, 0x895CD7BE)  /* 12 */ \
  STEP(F, a, b, c, d, 12, 7, 0x6B901122)   /* 13 */ \
  STEP(F, d, a, b, c, 13, 12, 0xFD987193)  /* 14 */ \
  STEP(F, c, d, a, b, 14, 17, 0xA679438E)  /* 15 */ \
  STEP(F, b, c, d, a, 15, 22, 0x49B40821)  /* 16 */ \
  /* Round 2. */                                    \
  STEP(G, a, b, c, d, 1, 5, 0xF61E2562)    /* 17 */ \
  STEP(G, d, a, b, c, 6, 9, 0xC040B340)    /* 18 */ \
  STEP(G, c, d, a, b, 11, 14, 0x265E5A51)  /* 19 */ \
  STEP(G, b, c, d, a, 0, 20, 0xE9B6C7AA)   /* 20 */ \
  STEP(G, a, b, c, d, 5, 5, 0xD62F105D)    /* 21 */ \
  STEP(G, d, a, b, c, 10, 9, 0x02441453)   /* 22 */ \
  STEP(G, c, d, a, b, 15, 14, 0xD8A1E681)  /* 23 */ \
  STEP(G, b, c, d, a, 4, 20, 0xE7D3FBC8)   /* 24 */ \
  STEP(G, a, b, c, d, 9, 5, 0x21E1CDE6)    /* 25 */ \
  STEP(G, d, a, b, c, 14, 9, 0xC33707D6)   /* 26 */ \
  STEP(G, c, d, a, b, 3, 14, 0xF4D50D87)   /* 27 */ \
  STEP(G, b, c, d, a, 8, 20, 0x455A14ED)   /* 28 */ \
  STEP(G, a, b, c, d, 13, 5, 0xA9E3E905)   /* 29 */ \
  STEP(G, d, a, b, c, 2, 9, 0xFCEFA3F8)    /* 30 */ \
  STEP(G, c, d, a, b, 7, 14, 0x676F02D9)   /* 31 */ \
  STEP(G, b, c, d, a, 12, 20, 0x8D2A4C8A)  /* 32 */ \
  /* Round 3. */                                    \
  STEP(H, a, b, c, d, 5, 4, 0xFFFA3942)    /* 33 */ \
  STEP(H, d, a, b, c, 8, 11, 0x8771F681)   /* 34 */ \
  STEP(H, c, d, a, b, 11, 16, 0x6D9D6122)  /* 35 */ \
  STEP(H, b, c, d, a, 14, 23, 0xFDE5380C)  /* 36 */ \
  STEP(H, a, b, c, d, 1, 4, 0xA4BEEA44)    /* 37 */ \
  STEP(H, d, a, b, c, 4, 11, 0x4BDECFA9)   /* 38 */ \
  STEP(H, c, d, a, b, 7, 16, 0xF6BB4B60)   /* 39 */ \
  STEP(H, b, c, d, a, 10, 23, 0xBEBFBC70)  /* 40 */ \
  STEP(H, a, b, c, d, 13, 4, 0x289B7EC6)   /* 41 */ \
  STEP(H, d, a, b, c, 0, 11, 0xEAA127FA)   /* 42 */ \
  STEP(H, c, d, a, b, 3, 16, 0xD4EF3085)   /* 43 */ \
  STEP(H, b, c, d, a, 6, 23, 0x04881D05)   /* 44 */ \
  STEP(H, a, b, c, d, 9, 4, 0xD9D4D039)    /* 45 */ \
  STEP(H, d, a, b, c, 12, 11, 0xE6DB99E5)  /* 46 */ \
  STEP(H, c, d, a, b, 15, 16, 0x1FA27CF8)  /* 47 */ \
  STEP(H, b, c, d, a, 2, 23, 0xC4AC5665)   /* 48 */ \
  /* Round 4. */                                    \
  STEP(I, a, b, c, d, 0, 6, 0xF4292244)    /* 49 */ \
  STEP(I, d, a, b, c, 7, 10, 0x432AFF97)   /* 50 */ \
  STEP(I, c, d, a, b, 14, 15, 0xAB9423A7)  /* 51 */ \
  STEP(I, b, c, d, a, 5, 21, 0xFC93A039)   /* 52 */ \
  STEP(I, a, b, c, d, 12, 6, 0x655B59C3)   /* 53 */ \
  STEP(I, d, a, b, c, 3, 10, 0x8F0CCC92)   /* 54 */ \
  STEP(I, c, d, a, b, 10, 15, 0xFFEFF47D)  /* 55 */ \
  STEP(I, b, c, d, a, 1, 21, 0x85845DD1)   /* 56 */ \
  STEP(I, a, b, c, d, 8, 6, 0x6FA87E4F)    /* 57 */ \
  STEP(I, d, a, b, c, 15, 10, 0xFE2CE6E0)  /* 58 */ \
  STEP(I, c, d, a, b, 6, 15, 0xA3014314)   /* 59 */ \
  STEP(I, b, c, d, a, 13, 21, 0x4E0811A1)  /* 60 */ \
  STEP(I, a, b, c, d, 4, 6, 0xF7537E82)    /* 61 */ \
  STEP(I, d, a, b, c, 11, 10, 0xBD3AF235)  /* 62 */ \
  STEP(I, c, d, a, b, 2, 15, 0x2AD7D2BB)   /* 63 */ \
  STEP(I, b, c, d, a, 9, 21, 0xEB86D391)   /* 64 */
