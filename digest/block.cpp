// RFC 1321's block function, section 3.4: the 64 steps of digest/steps.h in four rounds over 16
// message words.

#include <utility>

#include "digest/engine.h"
#include "digest/steps.h"

namespace digest {

namespace {

// The round functions, and the order of the sums in the steps, let the terms that do not wait
// for b (the word the previous step has just produced) be computed ahead of it. Each function
// equals RFC 1321's form bit for bit, and the sums are the same modulo 2^32.
inline Word F(Word b, Word c, Word d) { return d ^ (b & (c ^ d)); }  // (b & c) | (~b & d)
inline Word H(Word b, Word c, Word d) { return b ^ (c ^ d); }
inline Word I(Word b, Word c, Word d) { return c ^ (b | ~d); }

inline void StepF(Word& a, Word b, Word c, Word d, Word x, int s, Word t) {
  a = AddWords(RotateLeft(AddFourWords(a, x, t, F(b, c, d)), s), b);
}
// G(b, c, d) = (b & d) | (c & ~d) is the sum of its two halves, whose bits are disjoint; the half
// without b joins the sum first.
inline void StepG(Word& a, Word b, Word c, Word d, Word x, int s, Word t) {
  a = AddWords(RotateLeft(AddWords(AddFourWords(a, x, t, c & ~d), b & d), s), b);
}
inline void StepH(Word& a, Word b, Word c, Word d, Word x, int s, Word t) {
  a = AddWords(RotateLeft(AddFourWords(a, x, t, H(b, c, d)), s), b);
}
inline void StepI(Word& a, Word b, Word c, Word d, Word x, int s, Word t) {
  a = AddWords(RotateLeft(AddFourWords(a, x, t, I(b, c, d)), s), b);
}

// Step n of kBlockSteps on the working words abcd (a, b, c, d of the first step).
template <std::size_t n>
inline void RunStep(std::array<Word, 4>& abcd, const std::array<Word, 16>& X) {
  constexpr void (*kRoundStep[])(Word&, Word, Word, Word, Word, int, Word) = {StepF, StepG, StepH, StepI};
  constexpr BlockStep step = kBlockSteps[n];
  constexpr auto role = StepRoles(n);
  kRoundStep[n / 16](abcd[role[0]], abcd[role[1]], abcd[role[2]], abcd[role[3]], X[step.word], step.shift,
                     step.constant);
}

template <std::size_t... n>
inline void RunSteps(std::array<Word, 4>& abcd, const std::array<Word, 16>& X, std::index_sequence<n...>) {
  (RunStep<n>(abcd, X), ...);
}

}  // namespace

void Engine::CompressBlock(std::span<const std::uint8_t, 64> block) {
  std::array<Word, 16> X;
  BytesToWords(64, X, block);
  std::array<Word, 4> abcd = ChainWords_;
  RunSteps(abcd, X, std::make_index_sequence<kBlockSteps.size()>{});
  for (std::size_t k = 0; k < 4; ++k) ChainWords_[k] = AddWords(ChainWords_[k], abcd[k]);
}

}  // namespace digest
