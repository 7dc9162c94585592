#include "digest/digest_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace digest {
namespace {

// The word writer works on all four bytes at once; every byte value in every position is checked
// against printf's "%02X".
TEST(DigestTextTest, EveryByteValueInEveryPositionIsWrittenAsPrintfWritesIt) {
  for (unsigned value = 0; value < 256; ++value) {
    for (std::size_t position = 0; position < 16; ++position) {
      std::array<Word, 4> words{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
      words[position / 4] &= ~(Word{0xFF} << (8 * (position % 4)));
      words[position / 4] |= Word{value} << (8 * (position % 4));
      std::string expected;
      for (std::size_t i = 0; i < 16; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(words[i / 4] >> (8 * (i % 4)) & 0xFF));
        expected += pair;
      }
      std::array<char, kDigestTextLength> text;
      WriteDigestText(words, text);
      ASSERT_EQ(std::string(text.data(), text.size()), expected) << value << " at " << position;
      ASSERT_EQ(DigestText(DigestBytesOf(words)), expected);
      ASSERT_EQ(ParseDigestText(expected), DigestBytesOf(words));
    }
  }
}

}  // namespace
}  // namespace digest
