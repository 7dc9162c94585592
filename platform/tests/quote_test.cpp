// Input quoted in messages: short, whole when short, escaped where it would not read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/quote.h"

namespace platform {
namespace {

struct QuoteCase {
  const char* name;
  std::string input;
  std::string quoted;
};
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class QuoteUtf8 : public ::testing::TestWithParam<QuoteCase> {};

const QuoteCase kUtf8[] = {
    {"Short", "abc", "\"abc\""},
    {"Empty", "", "\"\""},
    {"AtTheLength", std::string(kQuoteLength, '9'), "\"" + std::string(kQuoteLength, '9') + "\""},
    {"OneBeyond", std::string(kQuoteLength + 1, '9'),
     "\"" + std::string(kQuoteLength, '9') + "\xE2\x80\xA6\" (33 bytes)"},
    {"AMegabyte", std::string(1 << 20, '9'), "\"" + std::string(kQuoteLength, '9') + "\xE2\x80\xA6\" (1048576 bytes)"},
    {"NulAndControls", std::string("a\0b\x01\x7F", 5), "\"a\\x00b\\x01\\x7F\""},
    {"LineEndsAndTab", "1\r2\n3\t", "\"1\\r2\\n3\\t\""},
    {"QuoteAndBackslash", "say \"\\\"", "\"say \\\"\\\\\\\"\""},
    {"NotUtf8", "a\xFF\xC3(", "\"a\\xFF\\xC3(\""},
    {"EncodedSurrogate", "\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},
    // Counted in characters, never cut inside one.
    {"Chinese",
     [] {
       std::string s;
       for (std::size_t i = 0; i < kQuoteLength + 2; ++i) s += "\xE4\xB8\xAD";
       return s;
     }(),
     [] {
       std::string s = "\"";
       for (std::size_t i = 0; i < kQuoteLength; ++i) s += "\xE4\xB8\xAD";
       return s + "\xE2\x80\xA6\" (102 bytes)";
     }()},
};

TEST_P(QuoteUtf8, ShortAndReadable) {
  const auto& c = GetParam();
  EXPECT_EQ(Quote(c.input), c.quoted);
}
INSTANTIATE_TEST_SUITE_P(Texts, QuoteUtf8, ::testing::ValuesIn(kUtf8),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(QuoteUtf16, LengthInCharactersPairsKeptLoneSurrogatesEscaped) {
  EXPECT_EQ(Quote(std::u16string(u"无效的值")), "\"无效的值\"");
  // A lone high surrogate, then the pair of U+1F600.
  EXPECT_EQ(Quote(std::u16string{u'a', 0, 0xD800, 0xD83D, 0xDE00}), "\"a\\x00\\uD800\xF0\x9F\x98\x80\"");
  EXPECT_EQ(Quote(std::u16string(100000, u'9')),
            "\"" + std::string(kQuoteLength, '9') + "\xE2\x80\xA6\" (100000 characters)");
}

}  // namespace
}  // namespace platform
