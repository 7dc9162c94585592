// The block function and the parts of the short-message way around it that do not depend on the
// register width, written once over a lane-vector traits type V and included by each kernel's file
// (batch_avx2.cpp, batch_avx512.cpp). That file first defines DIGEST_LANES_TARGET, the target
// attribute of its instruction set, which every function here then carries, and a traits type with:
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

#include "digest/lanes.h"

namespace digest::lanes {
namespace {

// Two register groups per kernel (see lanes.h).
constexpr std::size_t kGroups = 2;

// Chaining words A, B, C, D of each group.
template <class V>
struct Groups {
  typename V::Vector a[kGroups], b[kGroups], c[kGroups], d[kGroups];
};

// Message word k of group g at words[k * kGroups + g]: the layout of lanes.h.
template <class V>
DIGEST_LANES_TARGET inline void Compress(Groups<V>& s, const typename V::Vector* words) {
  typename V::Vector a[kGroups], b[kGroups], c[kGroups], d[kGroups];
  for (std::size_t g = 0; g < kGroups; ++g) a[g] = s.a[g], b[g] = s.b[g], c[g] = s.c[g], d[g] = s.d[g];

#define DIGEST_STEP(f, w, x, y, z, k, s, t)                                                      \
  for (std::size_t g = 0; g < kGroups; ++g) {                                                    \
    const auto m = V::Add(words[(k) * kGroups + g], V::Set1(t));                                 \
    w[g] = V::Add(x[g], V::template RotateLeft<s>(V::Add(V::Add(w[g], m), V::f(x[g], y[g], z[g])))); \
  }
  DIGEST_MD5_STEPS(DIGEST_STEP)
#undef DIGEST_STEP

  for (std::size_t g = 0; g < kGroups; ++g) {
    s.a[g] = V::Add(s.a[g], a[g]);
    s.b[g] = V::Add(s.b[g], b[g]);
    s.c[g] = V::Add(s.c[g], c[g]);
    s.d[g] = V::Add(s.d[g], d[g]);
  }
}

// The kernel of lanes.h for V: state and words in its layout, kGroups * V::kWidth lanes.
template <class V>
DIGEST_LANES_TARGET inline void CompressLanes(std::uint32_t* state, const std::uint32_t* words) {
  constexpr std::size_t kLanes = kGroups * V::kWidth;
  Groups<V> s;
  for (std::size_t g = 0; g < kGroups; ++g) {
    s.a[g] = V::Load(state + 0 * kLanes + V::kWidth * g);
    s.b[g] = V::Load(state + 1 * kLanes + V::kWidth * g);
    s.c[g] = V::Load(state + 2 * kLanes + V::kWidth * g);
    s.d[g] = V::Load(state + 3 * kLanes + V::kWidth * g);
  }
  Compress<V>(s, reinterpret_cast<const typename V::Vector*>(words));
  for (std::size_t g = 0; g < kGroups; ++g) {
    V::Store(state + 0 * kLanes + V::kWidth * g, s.a[g]);
    V::Store(state + 1 * kLanes + V::kWidth * g, s.b[g]);
    V::Store(state + 2 * kLanes + V::kWidth * g, s.c[g]);
    V::Store(state + 3 * kLanes + V::kWidth * g, s.d[g]);
  }
}

// Every lane of every group starts from the initial words A, B, C, D.
template <class V>
DIGEST_LANES_TARGET inline void StartGroups(Groups<V>& s, const std::uint32_t* initialWords) {
  for (std::size_t g = 0; g < kGroups; ++g) {
    s.a[g] = V::Set1(initialWords[0]);
    s.b[g] = V::Set1(initialWords[1]);
    s.c[g] = V::Set1(initialWords[2]);
    s.d[g] = V::Set1(initialWords[3]);
  }
}

// Writes the chaining words of the first `count` lanes of the groups (group 0's lanes first) to
// the results that index names.
template <class V>
DIGEST_LANES_TARGET inline void StoreResults(const Groups<V>& s, std::size_t count, const std::size_t* index,
                                             std::span<BatchDigest> results) {
  for (std::size_t g = 0; g < kGroups; ++g) {
    // Each lane's A, B, C, D side by side: lane 4q + c in quarter q of out[c].
    const auto ab0 = V::UnpackLo32(s.a[g], s.b[g]), ab1 = V::UnpackHi32(s.a[g], s.b[g]);
    const auto cd0 = V::UnpackLo32(s.c[g], s.d[g]), cd1 = V::UnpackHi32(s.c[g], s.d[g]);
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
