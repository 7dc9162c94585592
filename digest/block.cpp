// RFC 1321's block function, section 3.4: 64 steps in four rounds over 16 message words.
// T[i] = floor(4294967296 * |sin(i)|), i = 1 .. 64 (radians); the test suite recomputes them.

#include "digest/engine.h"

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

}  // namespace

void Engine::CompressBlock(std::span<const std::uint8_t, 64> block) {
  std::array<Word, 16> X;
  BytesToWords(64, X, block);
  Word a = ChainWords_[0], b = ChainWords_[1], c = ChainWords_[2], d = ChainWords_[3];

  // Round 1.
  StepF(a, b, c, d, X[0], 7, 0xD76AA478);    //  1
  StepF(d, a, b, c, X[1], 12, 0xE8C7B756);   //  2
  StepF(c, d, a, b, X[2], 17, 0x242070DB);   //  3
  StepF(b, c, d, a, X[3], 22, 0xC1BDCEEE);   //  4
  StepF(a, b, c, d, X[4], 7, 0xF57C0FAF);    //  5
  StepF(d, a, b, c, X[5], 12, 0x4787C62A);   //  6
  StepF(c, d, a, b, X[6], 17, 0xA8304613);   //  7
  StepF(b, c, d, a, X[7], 22, 0xFD469501);   //  8
  StepF(a, b, c, d, X[8], 7, 0x698098D8);    //  9
  StepF(d, a, b, c, X[9], 12, 0x8B44F7AF);   // 10
  StepF(c, d, a, b, X[10], 17, 0xFFFF5BB1);  // 11
  StepF(b, c, d, a, X[11], 22, 0x895CD7BE);  // 12
  StepF(a, b, c, d, X[12], 7, 0x6B901122);   // 13
  StepF(d, a, b, c, X[13], 12, 0xFD987193);  // 14
  StepF(c, d, a, b, X[14], 17, 0xA679438E);  // 15
  StepF(b, c, d, a, X[15], 22, 0x49B40821);  // 16

  // Round 2.
  StepG(a, b, c, d, X[1], 5, 0xF61E2562);    // 17
  StepG(d, a, b, c, X[6], 9, 0xC040B340);    // 18
  StepG(c, d, a, b, X[11], 14, 0x265E5A51);  // 19
  StepG(b, c, d, a, X[0], 20, 0xE9B6C7AA);   // 20
  StepG(a, b, c, d, X[5], 5, 0xD62F105D);    // 21
  StepG(d, a, b, c, X[10], 9, 0x02441453);   // 22
  StepG(c, d, a, b, X[15], 14, 0xD8A1E681);  // 23
  StepG(b, c, d, a, X[4], 20, 0xE7D3FBC8);   // 24
  StepG(a, b, c, d, X[9], 5, 0x21E1CDE6);    // 25
  StepG(d, a, b, c, X[14], 9, 0xC33707D6);   // 26
  StepG(c, d, a, b, X[3], 14, 0xF4D50D87);   // 27
  StepG(b, c, d, a, X[8], 20, 0x455A14ED);   // 28
  StepG(a, b, c, d, X[13], 5, 0xA9E3E905);   // 29
  StepG(d, a, b, c, X[2], 9, 0xFCEFA3F8);    // 30
  StepG(c, d, a, b, X[7], 14, 0x676F02D9);   // 31
  StepG(b, c, d, a, X[12], 20, 0x8D2A4C8A);  // 32

  // Round 3.
  StepH(a, b, c, d, X[5], 4, 0xFFFA3942);    // 33
  StepH(d, a, b, c, X[8], 11, 0x8771F681);   // 34
  StepH(c, d, a, b, X[11], 16, 0x6D9D6122);  // 35
  StepH(b, c, d, a, X[14], 23, 0xFDE5380C);  // 36
  StepH(a, b, c, d, X[1], 4, 0xA4BEEA44);    // 37
  StepH(d, a, b, c, X[4], 11, 0x4BDECFA9);   // 38
  StepH(c, d, a, b, X[7], 16, 0xF6BB4B60);   // 39
  StepH(b, c, d, a, X[10], 23, 0xBEBFBC70);  // 40
  StepH(a, b, c, d, X[13], 4, 0x289B7EC6);   // 41
  StepH(d, a, b, c, X[0], 11, 0xEAA127FA);   // 42
  StepH(c, d, a, b, X[3], 16, 0xD4EF3085);   // 43
  StepH(b, c, d, a, X[6], 23, 0x04881D05);   // 44
  StepH(a, b, c, d, X[9], 4, 0xD9D4D039);    // 45
  StepH(d, a, b, c, X[12], 11, 0xE6DB99E5);  // 46
  StepH(c, d, a, b, X[15], 16, 0x1FA27CF8);  // 47
  StepH(b, c, d, a, X[2], 23, 0xC4AC5665);   // 48

  // Round 4.
  StepI(a, b, c, d, X[0], 6, 0xF4292244);    // 49
  StepI(d, a, b, c, X[7], 10, 0x432AFF97);   // 50
  StepI(c, d, a, b, X[14], 15, 0xAB9423A7);  // 51
  StepI(b, c, d, a, X[5], 21, 0xFC93A039);   // 52
  StepI(a, b, c, d, X[12], 6, 0x655B59C3);   // 53
  StepI(d, a, b, c, X[3], 10, 0x8F0CCC92);   // 54
  StepI(c, d, a, b, X[10], 15, 0xFFEFF47D);  // 55
  StepI(b, c, d, a, X[1], 21, 0x85845DD1);   // 56
  StepI(a, b, c, d, X[8], 6, 0x6FA87E4F);    // 57
  StepI(d, a, b, c, X[15], 10, 0xFE2CE6E0);  // 58
  StepI(c, d, a, b, X[6], 15, 0xA3014314);   // 59
  StepI(b, c, d, a, X[13], 21, 0x4E0811A1);  // 60
  StepI(a, b, c, d, X[4], 6, 0xF7537E82);    // 61
  StepI(d, a, b, c, X[11], 10, 0xBD3AF235);  // 62
  StepI(c, d, a, b, X[2], 15, 0x2AD7D2BB);   // 63
  StepI(b, c, d, a, X[9], 21, 0xEB86D391);   // 64

  ChainWords_[0] = AddWords(ChainWords_[0], a);
  ChainWords_[1] = AddWords(ChainWords_[1], b);
  ChainWords_[2] = AddWords(ChainWords_[2], c);
  ChainWords_[3] = AddWords(ChainWords_[3], d);
}

}  // namespace digest
