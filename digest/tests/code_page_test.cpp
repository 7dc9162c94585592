#include "digest/code_page.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <span>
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
    {"unpaired high surrogate",
     936,
     u"a\xD800"
     u"b",
     {0x61, 0x3F, 0x62}},
    {"unpaired high surrogate at the end", 936, u"ab\xDBFF", {0x61, 0x62, 0x3F}},
    {"unpaired low surrogate",
     936,
     u"\xDC00"
     u"b",
     {0x3F, 0x62}},
    {"surrogates in the wrong order", 936, u"\xDC00\xD800", {0x3F, 0x3F}},
    {"byte order mark is a character like any other",
     936,
     u"\xFEFF"
     u"a",
     {0x3F, 0x61}},
    {"NUL does not end the text", 936, std::u16string(u"a\0b", 3), {0x61, 0x00, 0x62}},
    {"empty", 936, u"", {}},

    {"ASCII", 1252, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 1252, u"中文", {0x3F, 0x3F}},
    {"euro sign", 1252, u"€", {0x80}},
    {"Latin-1 letters", 1252, u"éÿ", {0xE9, 0xFF}},
    {"unmappable, no best fit", 1252, u"Ā", {0x3F}},
    {"932's private-use single bytes are not 1252's", 1252, u"\uF8F0\uF8F3", {0x3F, 0x3F}},

    {"ASCII", 932, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 932, u"中文", {0x92, 0x86, 0x95, 0xB6}},
    {"euro sign is unmappable", 932, u"€", {0x3F}},
    {"half-width katakana is one byte", 932, u"ｱ", {0xB1}},
    {"Chinese text after a failure", 932, u"€中", {0x3F, 0x92, 0x86}},
    {"private-use U+F8F0 to U+F8F3 are single bytes", 932, u"\uF8F0\uF8F1\uF8F2\uF8F3", {0xA0, 0xFD, 0xFE, 0xFF}},
    {"private-use single bytes amid other text",
     932,
     u"a\uF8F3中\uF8F0€\uF8F4",
     {0x61, 0xFF, 0x92, 0x86, 0xA0, 0x3F, 0x3F}},

    {"ASCII", 950, u"Az09 ~!", {0x41, 0x7A, 0x30, 0x39, 0x20, 0x7E, 0x21}},
    {"Chinese text", 950, u"中文", {0xA4, 0xA4, 0xA4, 0xE5}},
    {"euro sign", 950, u"€", {0xA3, 0xE1}},
    {"unmappable Hangul syllable", 950, u"한", {0x3F}},
    {"932's private-use single bytes are not 950's", 950, u"\uF8F0\uF8F3", {0x3F, 0x3F}},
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

// The bytes of one code page read back as UTF-16 by glibc's decoder of that code page.
std::u16string Decode(std::int32_t codePage, std::span<const std::uint8_t> bytes) {
  const iconv_t decoder = iconv_open("UTF-16LE", ("CP" + std::to_string(codePage)).c_str());
  if (decoder == reinterpret_cast<iconv_t>(-1)) return u"(no decoder)";
  char16_t text[16];
  char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(text);
  std::size_t outLeft = sizeof text;
  const bool ok = iconv(decoder, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
                  iconv(decoder, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(decoder);
  if (!ok) return u"(undecodable)";
  return std::u16string(text, (sizeof text - outLeft) / sizeof(char16_t));
}

// Characters that the conversion writes as the bytes of another character or spelling, so that
// both give one digest. digest/README.md lists the same.
struct SharedBytes {
  std::int32_t codePage;
  char16_t character;
  Bytes bytes;
  std::u16string sameAs;  // what the bytes stand for in the code page
};
const SharedBytes kSharedBytes[] = {
    {932, u'\u00A2', {0x81, 0x91}, u"\uFFE0"},   // cent sign: fullwidth cent sign
    {932, u'\u00A3', {0x81, 0x92}, u"\uFFE1"},   // pound sign: fullwidth pound sign
    {932, u'\u00A5', {0x5C}, u"\\"},             // yen sign: backslash
    {932, u'\u00AC', {0x81, 0xCA}, u"\uFFE2"},   // not sign: fullwidth not sign
    {932, u'\u2014', {0x81, 0x5C}, u"\u2015"},   // em dash: horizontal bar
    {932, u'\u2016', {0x81, 0x61}, u"\u2225"},   // double vertical line: parallel to
    {932, u'\u203E', {0x7E}, u"~"},              // overline: tilde
    {932, u'\u2212', {0x81, 0x7C}, u"\uFF0D"},   // minus sign: fullwidth hyphen-minus
    {932, u'\u301C', {0x81, 0x60}, u"\uFF5E"},   // wave dash: fullwidth tilde
    {1258, u'\u0340', {0xCC}, u"\u0300"},        // combining grave tone mark: combining grave accent
    {1258, u'\u0341', {0xEC}, u"\u0301"},        // combining acute tone mark: combining acute accent
    {1258, u'\u1FEE', {0xA8, 0xEC}, u"\u0385"},  // Greek dialytika and oxia: dialytika tonos
};

// Characters that Windows converts and glibc's table of the code page does not, so that glibc cannot
// read their bytes back either: code page 932's single bytes for U+F8F0 to U+F8F3.
struct WindowsOnlyBytes {
  std::int32_t codePage;
  char16_t character;
  std::uint8_t byte;
};
const WindowsOnlyBytes kWindowsOnlyBytes[] = {
    {932, u'\uF8F0', 0xA0},
    {932, u'\uF8F1', 0xFD},
    {932, u'\uF8F2', 0xFE},
    {932, u'\uF8F3', 0xFF},
};

TEST(AnsiCodePageTest, CharactersThatShareAnotherCharactersBytes) {
  std::map<std::int32_t, AnsiCodePage> converters;
  for (const SharedBytes& row : kSharedBytes) {
    auto& converter = converters.try_emplace(row.codePage, row.codePage).first->second;
    const std::u16string character(1, row.character);
    EXPECT_EQ(Hex(converter.Encode(character).bytes()), Hex(row.bytes)) << row.codePage << " " << Hex(row.bytes);
    EXPECT_EQ(Hex(converter.Encode(row.sameAs).bytes()), Hex(row.bytes)) << row.codePage << " " << Hex(row.bytes);
  }
}

// Every character of the BMP in every accepted code page: it becomes "?" (counted as replaced),
// or its bytes read back as the character itself, or it is one of the rows above (a Windows-only
// byte with exactly its byte). In 1255 and
// 1258 some characters are written as a base letter and combining marks, the code page's own
// spelling of them: those spellings give the same bytes as the precomposed character.
TEST(AnsiCodePageTest, EveryOtherCharacterHasBytesOfItsOwnOrBecomesAQuestionMark) {
  const std::map<std::int32_t, std::size_t> kDecomposed = {{1255, 34}, {1258, 181}};
  for (const std::int32_t codePage : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    AnsiCodePage converter(codePage);
    std::set<char16_t> shared;
    std::size_t decomposed = 0;
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      const std::u16string character(1, static_cast<char16_t>(u));
      std::size_t replaced = 0;
      const SensitiveBytes bytes = converter.Encode(character, &replaced);
      if (replaced > 0) {
        EXPECT_EQ(Hex(bytes.bytes()), "3F") << codePage << " U+" << std::hex << u;
        continue;
      }
      const auto* windowsOnly =
          std::find_if(std::begin(kWindowsOnlyBytes), std::end(kWindowsOnlyBytes),
                       [&](const WindowsOnlyBytes& row) { return row.codePage == codePage && row.character == u; });
      if (windowsOnly != std::end(kWindowsOnlyBytes)) {
        EXPECT_EQ(Hex(bytes.bytes()), Hex(std::span(&windowsOnly->byte, 1))) << codePage << " U+" << std::hex << u;
        continue;
      }
      if (Decode(codePage, bytes.bytes()) != character) shared.insert(character[0]);
      const bool singleByte = codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950;
      if (singleByte && bytes.size() > 1) {
        ++decomposed;
        std::u16string spelling;
        for (const std::uint8_t b : bytes.bytes()) spelling += Decode(codePage, std::span(&b, 1));
        EXPECT_EQ(Hex(converter.Encode(spelling).bytes()), Hex(bytes.bytes())) << codePage << " U+" << std::hex << u;
      }
    }
    std::set<char16_t> expected;
    for (const SharedBytes& row : kSharedBytes) {
      if (row.codePage == codePage) expected.insert(row.character);
    }
    EXPECT_EQ(shared, expected) << "code page " << codePage;
    const auto count = kDecomposed.find(codePage);
    EXPECT_EQ(decomposed, count == kDecomposed.end() ? 0 : count->second) << "code page " << codePage;
  }
}

TEST(AnsiCodePageTest, CountsTheCharactersThatBecomeQuestionMarks) {
  struct Case {
    std::int32_t codePage;
    std::u16string text;
    std::size_t replaced;
  };
  const Case cases[] = {
      {936, u"abc", 0},
      {936, u"a?b", 0},
      {936, u"한국어", 3},
      {936, u"a\U0001F600b", 1},
      {936, u"\xD800\xDC00\xDC00", 2},
      {1252, u"中€文", 2},
  };
  for (const Case& row : cases) {
    AnsiCodePage converter(row.codePage);
    std::size_t replaced = 99;
    converter.Encode(row.text, &replaced);
    EXPECT_EQ(replaced, row.replaced) << row.codePage;
  }
}

// A text converts as its characters do one at a time, however the conversion cuts it into pieces:
// long random mixtures of characters with bytes, without bytes, pairs and lone surrogates.
TEST(AnsiCodePageTest, LongMixedTextConvertsAsItsCharactersDo) {
  const std::u16string pool[] = {u"a", u"é", u"中", u"Ā", u"한", u"\U0001F600", u"\xD800", u"\xDC00", u"Ạ", u"€", u"ש"};
  std::mt19937 random(17);
  for (const std::int32_t codePage : {936, 1252, 1258, 1255, 932}) {
    AnsiCodePage converter(codePage);
    std::u16string text;
    Bytes expected;
    std::size_t expectedReplaced = 0;
    for (int k = 0; k < 20000; ++k) {
      // Runs of one kind, so that pieces of every length end on every kind of character.
      const std::u16string& c = pool[random() % std::size(pool)];
      const std::size_t run = 1 + random() % (k % 7 == 0 ? 300 : 5);
      std::size_t replaced = 0;
      const SensitiveBytes one = converter.Encode(c, &replaced);
      for (std::size_t r = 0; r < run; ++r) {
        // A lone high surrogate before a low one would pair with it; keep them apart.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF && c[0] >= 0xDC00 && c[0] <= 0xDFFF) break;
        text += c;
        expected.insert(expected.end(), one.bytes().begin(), one.bytes().end());
        expectedReplaced += replaced;
      }
    }
    std::size_t replaced = 0;
    const SensitiveBytes whole = converter.Encode(text, &replaced);
    ASSERT_EQ(Bytes(whole.bytes().begin(), whole.bytes().end()), expected) << codePage;
    EXPECT_EQ(replaced, expectedReplaced) << codePage;
  }
}

// Each character without bytes once made iconv redo the text after it (up to a few thousand
// characters): 65,534 of them took seconds. The units handed to iconv now stay in proportion to
// the text, and characters beyond the Basic Multilingual Plane are not handed to it at all.
TEST(AnsiCodePageTest, WorkGrowsInProportionToTheText) {
  struct Case {
    const char* name;
    std::int32_t codePage;
    std::u16string character;
    std::uint64_t mostUnitsPerUnit;
  };
  const Case cases[] = {
      {"no bytes in 1252", 1252, u"Ā", 20},           {"no bytes in 936", 936, u"한", 20},
      {"every other without bytes", 1252, u"Āa", 20}, {"beyond the BMP", 936, u"\U0001F600", 0},
      {"lone surrogates", 936, u"\xDC00", 0},         {"all with bytes", 936, u"中", 2},
  };
  for (const Case& row : cases) {
    for (const std::size_t units : {std::size_t{1000}, std::size_t{65534}}) {
      AnsiCodePage converter(row.codePage);
      std::u16string text;
      while (text.size() + row.character.size() <= units) text += row.character;
      const std::uint64_t before = converter.unitsConverted();
      converter.Encode(text);
      EXPECT_LE(converter.unitsConverted() - before, row.mostUnitsPerUnit * text.size()) << row.name << ", " << units;
    }
  }
}

}  // namespace
}  // namespace digest
