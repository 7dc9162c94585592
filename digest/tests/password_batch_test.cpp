/*
 * Tests PasswordBatch, which gathers passwords given as UTF-16 or UTF-8, each with a caller's tag,
 * and digests them together, reporting one PasswordOutcome per password in the order added through
 * a callback, or writing texts or lines into a caller's buffer. An outcome holds the tag, an error
 * number with its PasswordFault, a size, how many characters were replaced, and a digest pointer
 * that is null on failure. Good digests are checked against MD5::GetSealtext for the same text,
 * and a bad password must not disturb its neighbours. Digesting, a throwing handler and Discard
 * empty the batch; a buffer refused as too small leaves it as it was.
 */
#include "digest/password_batch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "digest/digest_text.h"
#include "digest/md5.h"
#include "platform/error.h"
#include "platform/tests/error_of.h"

namespace digest {
namespace {

// Views the string's bytes without copying; the string must outlive the span.
std::span<const std::uint8_t> Utf8(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Rebuilds the 32-digit text from the outcome's chain words, or "" when there is no digest, so a
// failed outcome compares as empty.
std::string Text(const PasswordOutcome& outcome) {
  return outcome.digest != nullptr ? DigestText(DigestBytesOf(outcome.digest->ChainWords)) : "";
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct Row {
  const char* name;
  std::string utf8;  // added with AddUtf8
  std::int32_t error;
  PasswordFault fault;
  // The size the fault reports: 32,768 bytes for TooManyBytes, 65,535 units for TooManyUnits, 0
  // otherwise.
  std::size_t size;
  // How many characters had no bytes in the code page and were replaced.
  std::size_t replaced;
};
// Failure output names the row instead of dumping its 32,768-byte strings.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class PasswordBatchTest : public ::testing::TestWithParam<Row> {};

// Each row between two good passwords: its outcome, and theirs unharmed; a digest equals
// GetSealtext's for the same text.
TEST_P(PasswordBatchTest, EachPasswordHasItsOwnOutcome) {
  const Row& row = GetParam();
  PasswordBatch batch;
  // The row sits between good passwords tagged 10 and 12, so a fault leaking into a neighbour
  // would change their outcomes.
  batch.AddUtf8(Utf8("before"), 10);
  batch.AddUtf8(Utf8(row.utf8), 11);
  batch.Add(u"after", 12);
  std::vector<PasswordOutcome> outcomes;  // their views and pointers are not kept past the callback
  std::vector<std::string> texts;
  std::vector<std::string> descriptions;
  batch.Digest([&](const PasswordOutcome& o) {
    outcomes.push_back(o);
    texts.push_back(Text(o));
    descriptions.emplace_back(o.description);
  });
  ASSERT_EQ(outcomes.size(), 3u);
  MD5 md5;
  EXPECT_EQ(outcomes[0].tag, 10);
  EXPECT_EQ(texts[0], Narrow(md5.GetSealtext(u"before")));
  EXPECT_EQ(outcomes[2].tag, 12);
  EXPECT_EQ(texts[2], Narrow(md5.GetSealtext(u"after")));
  const PasswordOutcome& o = outcomes[1];
  EXPECT_EQ(o.tag, 11);
  EXPECT_EQ(o.error, row.error);
  EXPECT_EQ(o.fault, row.fault);
  EXPECT_EQ(o.size, row.size);
  EXPECT_EQ(o.replaced, row.replaced);
  if (row.error == 0) {
    std::u16string text;
    for (std::size_t i = 0; i < row.utf8.size();) {  // the rows' good texts are ASCII, 中 or 한
      if (static_cast<unsigned char>(row.utf8[i]) < 0x80) text += static_cast<char16_t>(row.utf8[i++]);
      else {
        // Any three-byte sequence that is not 中 is taken as 한, the only other non-ASCII character
        // the good rows hold.
        text += row.utf8.compare(i, 3, "中") == 0 ? u'中' : u'한';
        i += 3;
      }
    }
    EXPECT_EQ(texts[1], Narrow(md5.GetSealtext(text)));
  } else {
    EXPECT_EQ(o.digest, nullptr);
    // The description must not carry the bad 0xFF byte, that is, must not quote the password.
    EXPECT_EQ(descriptions[1].find("\xFF"), std::string::npos);
    // Only a NotUtf8 failure comes with a description; the other faults leave it empty.
    EXPECT_EQ(descriptions[1].empty(), row.fault != PasswordFault::NotUtf8) << descriptions[1];
  }
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) text += piece;
  return text;
}

// NoBytesInTheCodePage succeeds with one replacement; TooManyUnits is 65,534 'a' and one 中, 65,535
// UTF-16 units, refused on units; TooMany faults are error 6 and NotUtf8 is error 5.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordBatchTest,
    ::testing::Values(Row{"Ascii", "password", 0, PasswordFault::None, 0, 0},
                      Row{"Empty", "", 0, PasswordFault::None, 0, 0},
                      Row{"Chinese", "中中", 0, PasswordFault::None, 0, 0},
                      Row{"NoBytesInTheCodePage", "a한", 0, PasswordFault::None, 0, 1},
                      Row{"LongestAscii", std::string(32767, 'a'), 0, PasswordFault::None, 0, 0},
                      Row{"AsciiOneTooLong", std::string(32768, 'a'), 6, PasswordFault::TooManyBytes, 32768, 0},
                      Row{"DoubleByteTooLong", Repeat("中", 16384), 6, PasswordFault::TooManyBytes, 32768, 0},
                      Row{"TooManyUnits", std::string(65534, 'a') + "中", 6, PasswordFault::TooManyUnits, 65535, 0},
                      Row{"NotUtf8", "ab\xFF", 5, PasswordFault::NotUtf8, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Both passwords are refused while being added, so the converter's count must not move, and Digest
// later reports each with TooManyUnits and error 6.
TEST(PasswordBatchTest, TooManyUnitsIsRefusedBeforeConverting) {
  PasswordBatch batch;
  const std::uint64_t before = batch.conversion().unitsConverted();
  batch.Add(std::u16string(65535, u'한'), 1);
  // Each 한 is three UTF-8 bytes but one unit, so the limit applies to the units after decoding,
  // not to the input's bytes.
  batch.AddUtf8(Utf8(Repeat("한", 65535)), 2);
  EXPECT_EQ(batch.conversion().unitsConverted(), before);
  std::vector<std::int32_t> errors;
  batch.Digest(
      [&](const PasswordOutcome& o) { errors.push_back(o.fault == PasswordFault::TooManyUnits ? o.error : -1); });
  EXPECT_EQ(errors, (std::vector<std::int32_t>{6, 6}));
}

// Passwords stream through: the caller digests whenever Full() says so, and every outcome comes,
// in order, with its tag.
TEST(PasswordBatchTest, FullBatchesDigestInOrderAndAFullBatchTakesNoMore) {
  PasswordBatch batch;
  MD5 md5;
  long next = 0;
  long wrong = 0;
  const auto check = [&](const PasswordOutcome& o) {
    // Tag k was added as "p" and k % 50 'x', so the expected text is rebuilt from the tag alone; a
    // tag out of order or a wrong text counts as wrong.
    if (o.tag != next || Text(o) != Narrow(md5.GetSealtext(u"p" + std::u16string(o.tag % 50, u'x')))) ++wrong;
    ++next;
  };
  // Three full batches and five more make Full() true at least three times while adding, and the
  // last Digest takes the rest.
  const long total = 3 * static_cast<long>(PasswordBatch::kMaxPasswords) + 5;
  bool sawFull = false;
  for (long k = 0; k < total; ++k) {
    if (batch.Full()) {
      sawFull = true;
      // Adding to a full batch is error 5 and adds nothing, or next would end past total.
      EXPECT_EQ(platform::ErrorOf([&] { batch.Add(u"x", -1); }), 5);
      batch.Digest(check);
    }
    batch.Add(u"p" + std::u16string(k % 50, u'x'), k);
  }
  batch.Digest(check);
  EXPECT_TRUE(sawFull);
  EXPECT_EQ(next, total);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(batch.empty());
}

// The same batch digested into one buffer and through the outcomes gives the same texts; a
// buffer too small takes nothing and leaves the batch as it was.
TEST(PasswordBatchTest, TextsInOneBufferAreTheOutcomesTexts) {
  // The batch is filled twice because each digest empties it.
  const auto fill = [](PasswordBatch& batch) {
    batch.Add(u"password", 0);
    batch.AddUtf8(Utf8("ab\xFF"), 1);
    batch.AddUtf8(Utf8("中文"), 2);
    batch.Add(std::u16string(40, u'x'), 3);
  };
  PasswordBatch batch;
  fill(batch);
  std::vector<std::string> expected;
  batch.Digest([&](const PasswordOutcome& o) {
    EXPECT_EQ(std::string(o.text), Text(o));
    // In the buffer form a failed password's slot is 32 zero chars, so that is what is expected
    // for it.
    expected.push_back(o.error == 0 ? Text(o) : std::string(kDigestTextLength, '\0'));
  });
  fill(batch);
  std::vector<char> small(4 * kDigestTextLength - 1);
  std::vector<std::int32_t> errors(4, -1);
  // The buffer is one char short of four texts; the refusal must leave all four passwords in the
  // batch.
  EXPECT_EQ(platform::ErrorOf([&] { batch.DigestTexts(small, errors); }), platform::kInvalidCall);
  EXPECT_FALSE(batch.empty());
  std::vector<char> texts(4 * kDigestTextLength);
  batch.DigestTexts(texts, errors);
  EXPECT_TRUE(batch.empty());
  // Only tag 1 fails, with error 5 for bytes that are not UTF-8.
  EXPECT_EQ(errors, (std::vector<std::int32_t>{0, 5, 0, 0}));
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(texts.data() + kDigestTextLength * i, kDigestTextLength), expected[i]) << i;
  }
}

// Lines in one buffer: each password's text and "\n", or "\n" alone for one that failed, wherever
// it lies (first, between, last, two in a row); the passwords that failed or lost characters are
// told, in order; a buffer too small takes nothing and leaves the batch as it was.
TEST(PasswordBatchTest, LinesInOneBufferAreTheOutcomesTextsAndFailedOnesAreEmpty) {
  const auto fill = [](PasswordBatch& batch) {
    batch.AddUtf8(Utf8("\xC0"), 0);  // not UTF-8
    batch.Add(u"password", 1);
    batch.AddUtf8(Utf8("ab\xFF"), 2);  // not UTF-8
    // Tag 3 enters already failed with error 6, without any password text.
    batch.AddRefused(3, 6);
    batch.AddUtf8(Utf8("中文"), 4);
    batch.Add(u"\u0E01x", 5);  // Thai: no bytes in code page 936
    batch.AddUtf8(Utf8("plain"), 6, true);
    // 40,000 units are under the unit limit, but as two bytes each they make 80,000 bytes, so
    // error 6.
    batch.Add(std::u16string(40000, u'\u4E2D'), 7);  // too long in the code page
  };
  PasswordBatch batch;
  fill(batch);
  std::string expected;
  std::vector<long> expectedNoted;
  batch.Digest([&](const PasswordOutcome& o) {
    expected += o.error == 0 ? Text(o) + "\n" : "\n";
    // The lines form calls its handler only for passwords that failed or lost characters; here
    // tags 0, 2, 3 and 7 fail and tag 5 loses its Thai character.
    if (o.error != 0 || o.replaced != 0) expectedNoted.push_back(o.tag);
  });
  ASSERT_EQ(expectedNoted, (std::vector<long>{0, 2, 3, 5, 7}));
  fill(batch);
  std::vector<char> small(8 * kDigestLineLength - 1);
  const auto none = [](const PasswordOutcome&) { FAIL() << "told of a password"; };
  EXPECT_EQ(platform::ErrorOf([&] { batch.DigestLines(small, none); }), platform::kInvalidCall);
  EXPECT_EQ(batch.size(), 8u);
  // Room for eight full lines and a '#' guard; the returned length is shorter than that, because a
  // failed line is a bare "\n".
  std::vector<char> lines(8 * kDigestLineLength + 1, '#');
  std::vector<long> noted;
  std::vector<std::int32_t> errors;
  const std::size_t length = batch.DigestLines(lines, [&](const PasswordOutcome& o) {
    noted.push_back(o.tag);
    errors.push_back(o.error);
    // In the lines form the outcome's text view is empty even for a noted password.
    EXPECT_TRUE(o.text.empty());
  });
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(std::string(lines.data(), length), expected);
  EXPECT_EQ(noted, expectedNoted);
  // In order: 5 and 5 for the two non-UTF-8 inputs, 6 for the refused tag, 0 for the one with a
  // replacement, 6 for the long one.
  EXPECT_EQ(errors, (std::vector<std::int32_t>{5, 5, 6, 0, 6}));
  EXPECT_EQ(lines.back(), '#');
  // The emptied batch writes nothing, returns 0 and calls no handler.
  EXPECT_EQ(batch.DigestLines(lines, none), 0u);
}

TEST(PasswordBatchTest, DiscardDropsWhatWasAdded) {
  PasswordBatch batch;
  batch.Add(u"first", 1);
  batch.Discard();
  EXPECT_TRUE(batch.empty());
  batch.Add(u"second", 2);
  std::vector<long> tags;
  batch.Digest([&](const PasswordOutcome& o) { tags.push_back(o.tag); });
  EXPECT_EQ(tags, std::vector<long>{2});
}

TEST(PasswordBatchTest, AnOutcomeHandlerThatThrowsLeavesTheBatchEmpty) {
  PasswordBatch batch;
  batch.Add(u"a", 1);
  batch.Add(u"b", 2);
  // The handler throws on the first outcome; the batch must still come out empty, with the second
  // password dropped.
  EXPECT_THROW(batch.Digest([](const PasswordOutcome&) { throw std::runtime_error("stop"); }), std::runtime_error);
  EXPECT_TRUE(batch.empty());
}

}  // namespace
}  // namespace digest
