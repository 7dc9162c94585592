// RFC 1321's 64 steps (section 3.4) as one table, from which both the one-at-a-time block function
// (block.cpp) and the SIMD kernels (lanes_kernel.h) are unrolled.
//
// Step i = 1 .. 64, in round (i - 1) / 16 + 1 with its function f = F, G, H, I:
//   a = b + ((a + f(b, c, d) + X[k] + T[i]) <<< s)
// where the working words take the roles a, b, c, d in the order [abcd], [dabc], [cdab], [bcda],
// over again every four steps, and T[i] = floor(2^32 * |sin(i)|), i in radians.
// The tests recompute every T[i], k and s from those rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "digest/engine.h"

namespace digest {

struct BlockStep {
  std::uint8_t word;   // k: the message word X[k] the step adds
  std::uint8_t shift;  // s
  Word constant;       // T[i]
};

inline constexpr std::array<BlockStep, 64> kBlockSteps = {{
    // Round 1, f = F.
    {0, 7, 0xD76AA478},    //  1
    {1, 12, 0xE8C7B756},   //  2
    {2, 17, 0x242070DB},   //  3
    {3, 22, 0xC1BDCEEE},   //  4
    {4, 7, 0xF57C0FAF},    //  5
    {5, 12, 0x4787C62A},   //  6
    {6, 17, 0xA8304613},   //  7
    {7, 22, 0xFD469501},   //  8
    {8, 7, 0x698098D8},    //  9
    {9, 12, 0x8B44F7AF},   // 10
    {10, 17, 0xFFFF5BB1},  // 11
    {11, 22, 0x895CD7BE},  // 12
    {12, 7, 0x6B901122},   // 13
    {13, 12, 0xFD987193},  // 14
    {14, 17, 0xA679438E},  // 15
    {15, 22, 0x49B40821},  // 16
    // Round 2, f = G.
    {1, 5, 0xF61E2562},    // 17
    {6, 9, 0xC040B340},    // 18
    {11, 14, 0x265E5A51},  // 19
    {0, 20, 0xE9B6C7AA},   // 20
    {5, 5, 0xD62F105D},    // 21
    {10, 9, 0x02441453},   // 22
    {15, 14, 0xD8A1E681},  // 23
    {4, 20, 0xE7D3FBC8},   // 24
    {9, 5, 0x21E1CDE6},    // 25
    {14, 9, 0xC33707D6},   // 26
    {3, 14, 0xF4D50D87},   // 27
    {8, 20, 0x455A14ED},   // 28
    {13, 5, 0xA9E3E905},   // 29
    {2, 9, 0xFCEFA3F8},    // 30
    {7, 14, 0x676F02D9},   // 31
    {12, 20, 0x8D2A4C8A},  // 32
    // Round 3, f = H.
    {5, 4, 0xFFFA3942},    // 33
    {8, 11, 0x8771F681},   // 34
    {11, 16, 0x6D9D6122},  // 35
    {14, 23, 0xFDE5380C},  // 36
    {1, 4, 0xA4BEEA44},    // 37
    {4, 11, 0x4BDECFA9},   // 38
    {7, 16, 0xF6BB4B60},   // 39
    {10, 23, 0xBEBFBC70},  // 40
    {13, 4, 0x289B7EC6},   // 41
    {0, 11, 0xEAA127FA},   // 42
    {3, 16, 0xD4EF3085},   // 43
    {6, 23, 0x04881D05},   // 44
    {9, 4, 0xD9D4D039},    // 45
    {12, 11, 0xE6DB99E5},  // 46
    {15, 16, 0x1FA27CF8},  // 47
    {2, 23, 0xC4AC5665},   // 48
    // Round 4, f = I.
    {0, 6, 0xF4292244},    // 49
    {7, 10, 0x432AFF97},   // 50
    {14, 15, 0xAB9423A7},  // 51
    {5, 21, 0xFC93A039},   // 52
    {12, 6, 0x655B59C3},   // 53
    {3, 10, 0x8F0CCC92},   // 54
    {10, 15, 0xFFEFF47D},  // 55
    {1, 21, 0x85845DD1},   // 56
    {8, 6, 0x6FA87E4F},    // 57
    {15, 10, 0xFE2CE6E0},  // 58
    {6, 15, 0xA3014314},   // 59
    {13, 21, 0x4E0811A1},  // 60
    {4, 6, 0xF7537E82},    // 61
    {11, 10, 0xBD3AF235},  // 62
    {2, 15, 0x2AD7D2BB},   // 63
    {9, 21, 0xEB86D391},   // 64
}};

// The working words that take the roles a, b, c, d in kBlockSteps[n], as indices into A, B, C, D.
constexpr std::array<std::size_t, 4> StepRoles(std::size_t n) {
  const std::size_t a = (4 - n % 4) % 4;
  return {a, (a + 1) % 4, (a + 2) % 4, (a + 3) % 4};
}

}  // namespace digest
