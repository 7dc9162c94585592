#include "digest/code_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/error.h"

namespace digest {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const std::uint8_t b : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

struct Row {
  const char* name;
  std::int32_t codePage;
  std::u16string text;
  Bytes bytes;  // from Microsoft's published tables of the code page
};

// Rows of one code page run in order on one converter, so each also checks that the reused iconv
// descriptor is not left in a bad state by the rows before it.
const Row kRows[] = {
    {"ASCII", 936, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 936, u"中文密码", {0xD6, 0xD0, 0xCE, 0xC4, 0xC3, 0xDC, 0xC2, 0xEB}},
    {"euro sign", 936, u"€", {0x80}},
    {"Latin letter beyond ASCII is two bytes", 936, u"é", {0xA8, 0xA6}},
    {"unmappable Hangul syllable", 936, u"한", {0x3F}},
    {"mixed, the unmappable one in the middle", 936, u"a中한€b", {0x61, 0xD6, 0xD0, 0x3F, 0x80, 0x62}},
    {"character outside the BMP is one ?", 936, u"a\U0001F600b", {0x61, 0x3F, 0x62}},
    {"unpaired high surrogate", 936, u"a\xD800" u"b", {0x61, 0x3F, 0x62}},
    {"unpaired high surrogate at the end", 936, u"ab\xDBFF", {0x61, 0x62, 0x3F}},
    {"unpaired low surrogate", 936, u"\xDC00" u"b", {0x3F, 0x62}},
    {"surrogates in the wrong order", 936, u"\xDC00\xD800", {0x3F, 0x3F}},
    {"byte order mark is a character like any other", 936, u"\xFEFF" u"a", {0x3F, 0x61}},
    {"NUL does not end the text", 936, std::u16string(u"a\0b", 3), {0x61, 0x00, 0x62}},
    {"empty", 936, u"", {}},

    {"ASCII", 1252, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 1252, u"中文", {0x3F, 0x3F}},
    {"euro sign", 1252, u"€", {0x80}},
    {"Latin-1 letters", 1252, u"éÿ", {0xE9, 0xFF}},
    {"unmappable, no best fit", 1252, u"Ā", {0x3F}},

    {"ASCII", 932, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 932, u"中文", {0x92, 0x86, 0x95, 0xB6}},
    {"euro sign is unmappable", 932, u"€", {0x3F}},
    {"half-width katakana is one byte", 932, u"ｱ", {0xB1}},
    {"Chinese text after a failure", 932, u"€中", {0x3F, 0x92, 0x86}},

    {"ASCII", 950, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 950, u"中文", {0xA4, 0xA4, 0xA4, 0xE5}},
    {"euro sign", 950, u"€", {0xA3, 0xE1}},
    {"unmappable Hangul syllable", 950, u"한", {0x3F}},
};

TEST(AnsiCodePageTest, EncodesByCodePage) {
  std::map<std::int32_t, AnsiCodePage> converters;
  for (const Row& row : kRows) {
    auto& converter = converters.try_emplace(row.codePage, row.codePage).first->second;
    EXPECT_EQ(Hex(converter.Encode(row.text).bytes()), Hex(row.bytes))
        << "code page " << row.codePage << ": " << row.name;
  }
}

TEST(AnsiCodePageTest, DefaultsTo936) {
  AnsiCodePage converter;
  EXPECT_EQ(converter.Number(), 936);
  EXPECT_EQ(Hex(converter.Encode(u"中€").bytes()), "D6 D0 80");
}

TEST(AnsiCodePageTest, LongTextConvertsWhole) {
  AnsiCodePage converter(936);
  std::u16string text;
  Bytes expected;
  for (int k = 0; k < 40000; ++k) {
    text += (k % 3 == 0) ? u"中" : (k % 3 == 1) ? u"x" : u"\xD800";
    const Bytes piece = (k % 3 == 0) ? Bytes{0xD6, 0xD0} : (k % 3 == 1) ? Bytes{0x78} : Bytes{0x3F};
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  const SensitiveBytes bytes = converter.Encode(text);
  ASSERT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.bytes().begin()));
}

TEST(AnsiCodePageTest, RefusesCodePagesItCannotUse) {
  // 65001 is UTF-8 (up to four bytes a character), 1200 is UTF-16, 437 is an OEM code page.
  for (const std::int32_t number : {0, -936, 437, 1200, 65001, 12345}) {
    try {
      AnsiCodePage converter(number);
      ADD_FAILURE() << "code page " << number << " accepted";
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.number(), platform::kInvalidCall) << number;
      EXPECT_NE(std::string(e.what()).find(std::to_string(number)), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace digest
