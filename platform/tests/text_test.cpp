/*
 * Checks the conversions between UTF-8 and UTF-16, which are deliberately lopsided. FromUtf8
 * rejects any malformed byte sequence with a kInvalidCall RuntimeError that names a reason and the
 * byte offset. ToUtf8 never fails: it writes U+FFFD for each unpaired surrogate. The round-trip
 * cases sit on the boundaries between one-, two-, three- and four-byte encodings, and at the last
 * code point.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

namespace platform {
namespace {

TEST(Utf8, RoundTrip) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "Value", u"Value"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"last one-byte", "\x7F", u"\u007F"},
      {"first two-byte", "\xC2\x80", u"\u0080"},
      {"last two-byte", "\xDF\xBF", u"\u07FF"},
      {"first three-byte", "\xE0\xA0\x80", u"\u0800"},
      {"Chinese", "\xE6\x97\xA0\xE6\x95\x88\xE7\x9A\x84\xE5\x80\xBC", u"无效的值"},
      {"last BMP", "\xEF\xBF\xBF", u"\uFFFF"},
      {"first supplementary", "\xF0\x90\x80\x80", u"\U00010000"},
      {"emoji as a surrogate pair", "\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
      {"last code point", "\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},
  };
  // Each case is checked in both directions, so a boundary value both decodes to and encodes from
  // the same pair of strings.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
  }
}

TEST(Utf8, MalformedInputIsInvalidCall) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each reason is a substring of a message that FromUtf8 raises. For example, in "a\xE2\x28\xA1"
  // the byte after the lead is not a continuation byte, and that is also reported as a truncated
  // sequence.
  const Case cases[] = {
      {"overlong NUL", "\xC0\x80", "overlong"},
      {"overlong two-byte lead C1", "\xC1\xBF", "overlong"},
      {"overlong three-byte", "\xE0\x80\xAF", "overlong"},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", "overlong"},
      {"truncated at the end", "ab\xE6\x97", "truncated"},
      {"lead byte alone", "\xE6", "truncated"},
      {"continuation missing", "a\xE2\x28\xA1", "truncated"},
      {"high surrogate encoded", "\xED\xA0\x80", "surrogate"},
      {"low surrogate encoded", "\xED\xBF\xBF", "surrogate"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "U+10FFFF"},
      {"lead byte F5", "\xF5\x80\x80\x80", "U+10FFFF"},
      {"stray continuation", "a\x80", "continuation"},
      {"byte FF", "\xFF", "never occurs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ADD_FAILURE is nonfatal, so a case that decodes without error is recorded and the loop still
    // runs the remaining cases; FAIL would return from the whole test.
    try {
      FromUtf8(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kInvalidCall);
      EXPECT_NE(e.description().find("Invalid UTF-8"), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
    }
  }
}

// The offset is the zero-based position of the lead byte of the bad sequence. Here C0 sits at
// index 3, after "abc", so the message says "byte 3".
TEST(Utf8, ErrorGivesTheOffset) {
  try {
    FromUtf8("abc\xC0\x80");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("byte 3"), std::string::npos) << e.description();
  }
}

// "two highs then a low" checks that a high surrogate followed by another high is replaced alone,
// and the second high still pairs with the low. In "pair in the wrong order" each unit is
// unpaired, so two replacement characters result.
TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacter) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  };
  const Case cases[] = {
      {"lone high", std::u16string{0xD800}, kReplacement},
      {"lone low between letters", std::u16string{u'a', 0xDC00, u'b'}, "a" + kReplacement + "b"},
      {"high at the end", std::u16string{u'a', 0xD83D}, "a" + kReplacement},
      {"two highs then a low", std::u16string{0xD83D, 0xD83D, 0xDE00}, kReplacement + "\xF0\x9F\x98\x80"},
      {"pair in the wrong order", std::u16string{0xDE00, 0xD83D}, kReplacement + kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(c.text), c.expected);
  }
}

}  // namespace
}  // namespace platform
