// Everything of the lanes that does not depend on the register width, written once over a
// lane-vector traits type V: the block function, unrolled from digest/steps.h, and the quick way
// in for short messages. Included by each kernel's file (batch_avx2.cpp, batch_avx512.cpp). That
// file first defines DIGEST_LANES_TARGET, the target attribute of its instruction set, which every
// function here then carries, and a traits type with:
//   Vector, kWidth (32-bit lanes in one Vector);
//   Add, F, G, H, I, RotateLeft<s> on Vector;
//   Set1(word), Load(aligned p), Store(aligned p, v);
//   UnpackLo32/UnpackHi32/UnpackLo64/UnpackHi64, which interleave within each 128-bit quarter
//   (TransposeQuarters below is made of them);
//   WriteRow(row, message): the message's one padded block into a 64-byte aligned row;
//   RowsToWords(rows, words): kWidth such rows turned into the 16 message word vectors.
// Everything lies in an unnamed namespace: each file compiles its own copy for its own set.
#pragma once

#ifndef DIGEST_LANES_TARGET
#error "define DIGEST_LANES_TARGET before including digest/lanes_kernel.h"
#endif

#include <desklets/secret.h>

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
  else if constexpr (round == 1) return V::G(b, c, d);
  else if constexpr (round == 2) return V::H(b, c, d);
  else return V::I(b, c, d);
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

// Message word k of group g at words[k * kGroups + g]: the layout of lanes.h. The working words
// stay local, so that they can live in registers throughout.
template <class V, std::size_t... n>
DIGEST_LANES_TARGET inline void CompressSteps(Groups<V>& s, const typename V::Vector* words,
                                              std::index_sequence<n...>) {
  typename V::Vector abcd[4][kGroups];
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) abcd[k][g] = s.chain[k][g];
  }
  (RunStep<V, n>(abcd, words), ...);
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t g = 0; g < kGroups; ++g) s.chain[k][g] = V::Add(s.chain[k][g], abcd[k][g]);
  }
}

template <class V>
DIGEST_LANES_TARGET inline void Compress(Groups<V>& s, const typename V::Vector* words) {
  CompressSteps<V>(s, words, std::make_index_sequence<kBlockSteps.size()>{});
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

// Transposes every 4 x 4 block of words that lies within a 128-bit quarter: afterwards quarter q
// of r[4m + c] holds word 4q + c of what were rows r[4m] .. r[4m + 3], for 4m < count.
template <class V>
DIGEST_LANES_TARGET inline void TransposeQuarters(typename V::Vector* r, std::size_t count) {
  for (std::size_t m = 0; m < count; m += 4) {
    const auto t0 = V::UnpackLo32(r[m], r[m + 1]), t1 = V::UnpackHi32(r[m], r[m + 1]);
    const auto t2 = V::UnpackLo32(r[m + 2], r[m + 3]), t3 = V::UnpackHi32(r[m + 2], r[m + 3]);
    r[m] = V::UnpackLo64(t0, t2);
    r[m + 1] = V::UnpackHi64(t0, t2);
    r[m + 2] = V::UnpackLo64(t1, t3);
    r[m + 3] = V::UnpackHi64(t1, t3);
  }
}

// Writes the chaining words of the first `count` lanes of the groups (group 0's lanes first) to
// the results that index names.
template <class V>
DIGEST_LANES_TARGET inline void StoreResults(const Groups<V>& s, std::size_t count, const std::size_t* index,
                                             std::span<BatchDigest> results) {
  for (std::size_t g = 0; g < kGroups; ++g) {
    // Each lane's A, B, C, D side by side: lane 4q + c in quarter q of out[c].
    typename V::Vector abcd[4] = {s.chain[0][g], s.chain[1][g], s.chain[2][g], s.chain[3][g]};
    TransposeQuarters<V>(abcd, 4);
    alignas(64) std::uint32_t out[4][V::kWidth];
    for (std::size_t c = 0; c < 4; ++c) V::Store(out[c], abcd[c]);
    for (std::size_t n = 0; n < V::kWidth && V::kWidth * g + n < count; ++n) {
      BatchDigest& result = results[index[V::kWidth * g + n]];
      std::memcpy(result.ChainWords.data(), &out[n % 4][4 * (n / 4)], 16);
      result.Error = 0;
    }
  }
}

// Up to kGroups * V::kWidth short messages waiting for their one block, as padded rows.
template <class V>
class ShortLanes {
 public:
  ShortLanes(std::span<BatchDigest> results, const std::uint32_t* initialWords)
      : results_(results), initialWords_(initialWords) {}
  // Message bytes pass through rows_ and words_: they leave with the call.
  ~ShortLanes() {
    desklets::wipeSecret(rows_, sizeof rows_);
    desklets::wipeSecret(words_, sizeof words_);
  }
  ShortLanes(const ShortLanes&) = delete;
  ShortLanes& operator=(const ShortLanes&) = delete;

  DIGEST_LANES_TARGET void Add(std::size_t index, std::span<const std::uint8_t> message) {
    V::WriteRow(rows_[count_], message);
    index_[count_] = index;
    if (++count_ == kLanes) Flush();
  }

  // Digests the waiting rows; the lanes beyond them compute on earlier rows, unread.
  DIGEST_LANES_TARGET void Flush() {
    if (count_ == 0) return;
    Groups<V> s;
    StartGroups(s, initialWords_);
    for (std::size_t g = 0; g < kGroups; ++g) {
      typename V::Vector r[16];
      V::RowsToWords(rows_ + V::kWidth * g, r);
      for (std::size_t k = 0; k < 16; ++k) words_[k * kGroups + g] = r[k];
    }
    Compress(s, words_);
    StoreResults(s, count_, index_, results_);
    count_ = 0;
  }

 private:
  static constexpr std::size_t kLanes = kGroups * V::kWidth;

  std::span<BatchDigest> results_;
  const std::uint32_t* initialWords_;
  std::size_t count_ = 0;
  std::size_t index_[kLanes];
  alignas(64) std::uint8_t rows_[kLanes][64] = {};  // zeros until used: no lane reads indeterminate bytes
  typename V::Vector words_[16 * kGroups];          // the rows transposed, as Compress takes them
};

// DigestShortAvx2 and DigestShortAvx512 of lanes.h.
template <class V>
DIGEST_LANES_TARGET inline std::size_t DigestShort(std::span<const std::span<const std::uint8_t>> messages,
                                                   std::span<BatchDigest> results, const std::uint32_t* initialWords) {
  ShortLanes<V> lanes(results, initialWords);
  std::size_t left = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].size() <= kMaxShortSize) lanes.Add(i, messages[i]);
    else ++left;
  }
  lanes.Flush();
  return left;
}

}  // namespace
}  // namespace digest::lanes
