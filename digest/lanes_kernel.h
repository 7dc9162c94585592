// The block function, unrolled from digest/steps.h, and the parts of the short-message way around
// it that do not depend on the register width, written once over a lane-vector traits type V.
// Included by each kernel's file (batch_avx2.cpp, batch_avx512.cpp). That
// file first defines DIGEST_LANES_TARGET, the target attribute of its instruction set, which every
// function here then carries, and a traits type with:
//   Vector, kWidth (32-bit lanes in one Vector);
//   Add, F, G, H, I, RotateLeft<s> on Vector;
//   Set1(word), Load(aligned p), Store(aligned p, v);
//   UnpackLo32/UnpackHi32/UnpackLo64/UnpackHi64, which interleave within each 128-bit quarter.
// Everything lies in an unnamed namespace: each file compiles its own copy for its own set.
#pragma once

#ifndef DIGEST_LANES_TARGET
#error "define DIGEST_LANES_TARGET before including digest/lanes_kernel.h"
#endif

#include <cstring>
#include <utility>

#include "digest/lanes.h"
#include "digest/steps.h"

namespace digest::lanes {
namespace {

// Two register groups per kernel (see lanes.h).
constexpr std::size_t kGroups = 2;

// Chaining words A, B, C, D of each group.
template <class V>
struct Groups {
  typename V::Vector chain[4][kGroups];
};

template <class V, std::size_t round>
DIGEST_LANES_TARGET inline typename V::Vector RoundFunction(typename V::Vector b, typename V::Vector c,
                                                            typename V::Vector d) {
  if constexpr (round == 0) return V::F(b, c, d);
  if constexpr (round == 1) return V::G(b, c, d);
  if constexpr (round == 2) return V::H(b, c, d);
  if constexpr (round == 3) return V::I(b, c, d);
}

// Step n of kBlockSteps on the working words abcd of every group.
template <class V, std::size_t n>
DIGEST_LANES_TARGET inline void RunStep(typename V::Vector (&abcd)[4][kGroups], const typename V::Vector* words) {
  constexpr BlockStep step = kBlockSteps[n];
  constexpr auto role = StepRoles(n);
  for (std::size_t g = 0; g < kGroups; ++g) {
    const auto m = V::Add(words[step.word * kGroups + g], V::Set1(step.constant));
    auto& a = abcd[role[0]][g];
    const auto b = abcd[role[1]][g], c = abcd[role[2]][g], d = abcd[role[3]][g];
    a = V::Add(b, V::template RotateLeft<step.shift>(V::Add(V::Add(a, m), RoundFunction<V, n / 16>(b, c, d))));
  }
}

template <class V, std::size_t... n>
DIGEST_LANES_TARGET inline void RunSteps(typename V::Vector (&abcd)[4][kGroups], const typename V::Vector* words,
                                         std::index_sequence<n...>) {
  (RunStep<V, n>(abcd, words), ...);
}

// Message word k of group g at words[k * kGroups + g]: the layout of lanes.h.
template <class V>
DIGEST_LANES_TARGET inline void Compress(Groups<V>& s, const typename V::Vector* words) {
  typename V::Vector abcd[4][kGroups];
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) abcd[k][g] = s.chain[k][g];
  }
  RunSteps<V>(abcd, words, std::make_index_sequence<kBlockSteps.size()>{});
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) s.chain[k][g] = V::Add(s.chain[k][g], abcd[k][g]);
  }
}

// The kernel of lanes.h for V: state and words in its layout, kGroups * V::kWidth lanes.
template <class V>
DIGEST_LANES_TARGET inline void CompressLanes(std::uint32_t* state, const std::uint32_t* words) {
  constexpr std::size_t kLanes = kGroups * V::kWidth;
  Groups<V> s;
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) s.chain[k][g] = V::Load(state + k * kLanes + V::kWidth * g);
  }
  Compress<V>(s, reinterpret_cast<const typename V::Vector*>(words));
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) V::Store(state + k * kLanes + V::kWidth * g, s.chain[k][g]);
  }
}

// Every lane of every group starts from the initial words A, B, C, D.
template <class V>
DIGEST_LANES_TARGET inline void StartGroups(Groups<V>& s, const std::uint32_t* initialWords) {
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) s.chain[k][g] = V::Set1(initialWords[k]);
  }
}

// Writes the chaining words of the first `count` lanes of the groups (group 0's lanes first) to
// the results that index names.
template <class V>
DIGEST_LANES_TARGET inline void StoreResults(const Groups<V>& s, std::size_t count, const std::size_t* index,
                                             std::span<BatchDigest> results) {
  for (std::size_t g = 0; g < kGroups; ++g) {
    // Each lane's A, B, C, D side by side: lane 4q + c in quarter q of out[c].
    const auto ab0 = V::UnpackLo32(s.chain[0][g], s.chain[1][g]), ab1 = V::UnpackHi32(s.chain[0][g], s.chain[1][g]);
    const auto cd0 = V::UnpackLo32(s.chain[2][g], s.chain[3][g]), cd1 = V::UnpackHi32(s.chain[2][g], s.chain[3][g]);
    alignas(64) std::uint32_t out[4][V::kWidth];
    V::Store(out[0], V::UnpackLo64(ab0, cd0));
    V::Store(out[1], V::UnpackHi64(ab0, cd0));
    V::Store(out[2], V::UnpackLo64(ab1, cd1));
    V::Store(out[3], V::UnpackHi64(ab1, cd1));
    for (std::size_t n = 0; n < V::kWidth && V::kWidth * g + n < count; ++n) {
      BatchDigest& result = results[index[V::kWidth * g + n]];
      std::memcpy(result.ChainWords.data(), &out[n % 4][4 * (n / 4)], 16);
      result.Error = 0;
    }
  }
}

}  // namespace
}  // namespace digest::lanes
