/*
 * Tests the MD5 class, whose GetSealtext converts a UTF-16 password to bytes in the object's code
 * page and returns their digest as 32 upper-case hex digits, and its batch forms. Most expected
 * texts come from OpenSSL's MD5 started from kOurWords, through OpenSslDigest and UpperHex;
 * passing kRfc1321InitialValues instead gives standard MD5. The tests fix the 32,767-byte limit
 * counted in code-page bytes, the earlier refusal of texts with too many UTF-16 units, the '?'
 * byte for unmappable characters, the wiping of the engine's block buffer and reuse of one object
 * after errors. Every batch result on every BatchPath must equal GetSealtext's for the same
 * password.
 */
#include "digest/md5.h"

#include <gtest/gtest.h>

#include <array>

#include <random>
#include <string>
#include <vector>

#include "digest/tests/openssl_peer.h"
#include "platform/error.h"
#include "platform/tests/error_of.h"

namespace digest {
namespace {

using digest_test::AsBytes;
using digest_test::OpenSslDigest;
using digest_test::UpperHex;

// Initial chaining words handed to the OpenSSL peer; a default-constructed MD5 must start from
// these same four words, or none of the comparisons against OpenSslDigest below can hold.
constexpr std::array<std::uint32_t, 4> kOurWords = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A};

// Casts each UTF-16 unit to a char, which is exact for the ASCII hex digits GetSealtext returns;
// non-ASCII passwords printed with it in failure messages come out as unreadable bytes.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Expected texts computed with OpenSSL's MD5 started from our four initial words; the same
// examples stand in digest/README.md for other installations to check against.
TEST(MD5Test, GetSealtextKnownTexts) {
  struct Row {
    std::u16string password;
    std::string text;
  };
  const Row rows[] = {
      {u"", "A529B29E7573A3E8263C787914E81A8A"},
      {u"abc", "4EB101D94431F242BD9982E1B93A12F7"},
      {u"password", "9A5DA8DE4B1A33001669E81B935E96D9"},
      {u"密码", "6E2561B52B0C38ABF570F0060CB99F15"},  // GBK C3 DC C2 EB
  };
  // One object serves every row, so state left behind by one call would show up as a wrong text
  // for the next row.
  MD5 md5;
  for (const Row& row : rows) EXPECT_EQ(Narrow(md5.GetSealtext(row.password)), row.text) << Narrow(row.password);
}

// Only the starting words change here: with the RFC values the same padding and rounds must give
// the well-known digests of "abc" and of the empty string.
TEST(MD5Test, RfcInitialValuesGiveTheStandardDigest) {
  MD5 md5(kDefaultCodePage, kRfc1321InitialValues);
  EXPECT_EQ(Narrow(md5.GetSealtext(u"abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Narrow(md5.GetSealtext(u"")), "D41D8CD98F00B204E9800998ECF8427E");
}

// Random passwords of ASCII and Chinese characters, their GBK bytes built from a small table.
TEST(MD5Test, AgreesWithOpenSslOnRandomPasswords) {
  // Each entry pairs a UTF-16 unit with the bytes the default code page must give for it, so the
  // OpenSSL input is built alongside the password without running any converter.
  struct Char {
    char16_t unit;
    std::vector<std::uint8_t> gbk;
  };
  // Besides ASCII and two double-byte characters, '€' is a single non-ASCII byte and '한' has no
  // bytes in the code page, so it stands as '?', the single byte 0x3F.
  const Char alphabet[] = {{u'a', {0x61}},        {u'Z', {0x5A}},        {u'7', {0x37}}, {u' ', {0x20}},
                           {u'中', {0xD6, 0xD0}}, {u'文', {0xCE, 0xC4}}, {u'€', {0x80}}, {u'한', {0x3F}}};
  // A fixed seed draws the same passwords on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(7);
  MD5 md5;
  for (int round = 0; round < 300; ++round) {
    std::u16string password;
    std::vector<std::uint8_t> bytes;
    // The first 200 rounds stay within 80 characters, at most 160 bytes; the last 100 reach 3,000
    // characters, crossing many 64-byte blocks yet staying under 32,767 bytes even if every
    // character took two.
    const int length = std::uniform_int_distribution<int>(0, round < 200 ? 80 : 3000)(random);
    for (int k = 0; k < length; ++k) {
      // random() yields 32-bit values and 8 divides 2^32, so the modulo picks each of the eight
      // characters equally often.
      const Char& c = alphabet[random() % std::size(alphabet)];
      password += c.unit;
      bytes.insert(bytes.end(), c.gbk.begin(), c.gbk.end());
    }
    // ASSERT stops at the first mismatching round instead of reporting up to 300 failures.
    ASSERT_EQ(Narrow(md5.GetSealtext(password)), UpperHex(OpenSslDigest(bytes, kOurWords))) << "round " << round;
  }
}

TEST(MD5Test, TextIsAlways32UpperCaseHexDigits) {
  MD5 md5;
  std::mt19937 random(11);
  bool sawZeroHighNibble = false;
  // Lengths 0 to 199 of 'x' give 200 texts; the test needs at least one digest byte below 0x10
  // among them to see that its high nibble prints as '0'.
  for (int k = 0; k < 200; ++k) {
    const std::u16string text = md5.GetSealtext(std::u16string(static_cast<std::size_t>(k), u'x'));
    ASSERT_EQ(text.size(), 32u);
    for (std::size_t i = 0; i < 32; ++i) {
      const char16_t c = text[i];
      ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << Narrow(text);
      // Even positions hold each byte's high nibble, so a '0' there is a byte below 16 that kept
      // both of its digits.
      if (i % 2 == 0 && c == u'0') sawZeroHighNibble = true;
    }
  }
  EXPECT_TRUE(sawZeroHighNibble) << "bytes below 16 keep their leading 0";
}

// The limit is on bytes after conversion, not on UTF-16 units: 32,767 bytes pass and 32,768 give
// kOverflow, whether from ASCII or from 16,384 double-byte characters (16,384 × 2 = 32,768), and
// each unmappable character counts as its single '?' byte.
TEST(MD5Test, LengthLimitInCodePageBytes) {
  struct Row {
    const char* name;
    std::u16string password;
    std::int32_t error;
  };
  const Row rows[] = {
      {"32,767 ASCII characters", std::u16string(32767, u'a'), 0},
      {"32,768 ASCII characters", std::u16string(32768, u'a'), platform::kOverflow},
      {"16,383 Chinese characters and one ASCII, 32,767 bytes", std::u16string(16383, u'中') + u"a", 0},
      {"16,384 Chinese characters, 32,768 bytes", std::u16string(16384, u'中'), platform::kOverflow},
      {"32,767 unmappable characters, one ? each", std::u16string(32767, u'한'), 0},
  };
  MD5 md5;
  for (const Row& row : rows) {
    std::u16string text;
    // ErrorOf gives the platform error number the call raised, or 0 when it returned normally.
    EXPECT_EQ(platform::ErrorOf([&] { text = md5.GetSealtext(row.password); }), row.error) << row.name;
    // The object stays usable after an error.
    EXPECT_EQ(Narrow(md5.GetSealtext(u"abc")), "4EB101D94431F242BD9982E1B93A12F7") << row.name;
  }
  // The longest accepted password must also hash correctly: 32,767 = 511 × 64 + 63, so the 0x80
  // pad byte fills the last block and the length goes into one more.
  const std::string longAscii(32767, 'a');
  EXPECT_EQ(Narrow(md5.GetSealtext(std::u16string(32767, u'a'))),
            UpperHex(OpenSslDigest(AsBytes(longAscii), kOurWords)));
}

// Texts that convert to the same bytes must give the same text: unmappable characters become '?',
// so they match each other and a literal '?', and an unpaired high surrogate counts as one
// unmappable character.
TEST(MD5Test, SameBytesSameText) {
  struct Row {
    const char* name;
    std::int32_t codePage;
    std::u16string first;
    std::u16string second;
  };
  const Row rows[] = {
      {"two unmappable characters", 1252, u"中", u"한"},
      {"unmappable character and a real ?", 936, u"한", u"?"},
      {"unpaired surrogate and a real ?", 936, u"a\xD800", u"a?"},
  };
  for (const Row& row : rows) {
    // Two separate objects per row, so neither result can depend on state the other call left.
    MD5 one(row.codePage);
    MD5 other(row.codePage);
    EXPECT_EQ(one.GetSealtext(row.first), other.GetSealtext(row.second)) << row.name;
  }
}

// A short password is the whole last block: without the wipe its bytes stayed in the object.
TEST(MD5Test, NoPasswordBytesStayInTheObject) {
  MD5 md5;
  const std::array<std::uint8_t, 64> zero{};
  // Seven bytes fit in a single block, so without a wipe they would sit in the engine's 64-byte
  // buffer after the call.
  md5.GetSealtext(u"hunter2");
  EXPECT_EQ(md5.engine().BlockBuffer(), zero);
  // 40,000 'p' convert to 40,000 bytes, over the limit, so the call throws; the buffer must read
  // all zero on this error path as well.
  EXPECT_THROW(md5.GetSealtext(std::u16string(40000, u'p')), platform::RuntimeError);
  EXPECT_EQ(md5.engine().BlockBuffer(), zero);
}

// The long password in between changes the engine's chaining words and buffer; if a call did not
// restart from the initial words, the second "first" would give another text.
TEST(MD5Test, EachCallStartsAfresh) {
  MD5 md5;
  const std::u16string first = md5.GetSealtext(u"first");
  md5.GetSealtext(u"something much longer than one block of sixty-four bytes, to leave state behind");
  EXPECT_EQ(md5.GetSealtext(u"first"), first);
  // A brand-new object must give the same text as the reused one.
  EXPECT_EQ(MD5().GetSealtext(u"first"), first);
}

// Code page 1252 has no bytes for either character, so both become '?'; in 950 each becomes two
// bytes; code page 65001 is refused with kInvalidCall as the object is built.
TEST(MD5Test, CodePageDecidesTheBytes) {
  EXPECT_EQ(Narrow(MD5(1252).GetSealtext(u"中文")), UpperHex(OpenSslDigest(AsBytes("??"), kOurWords)));
  const std::uint8_t big5[] = {0xA4, 0xA4, 0xA4, 0xE5};
  EXPECT_EQ(Narrow(MD5(950).GetSealtext(u"中文")), UpperHex(OpenSslDigest(big5, kOurWords)));
  EXPECT_EQ(platform::ErrorOf([] { MD5 md5(65001); }), platform::kInvalidCall);
}

// Code page 932 writes the private-use characters U+F8F0 to U+F8F3 as the single bytes A0, FD, FE
// and FF, as Windows does.
const std::u16string kPrivateUse932[] = {u"\uF8F0\uF8F1\uF8F2\uF8F3", u"a\uF8F3中", u"\uF8F1"};
// Entry i holds the bytes that kPrivateUse932[i] must convert to, so the single and batch tests
// index both arrays together.
const std::vector<std::uint8_t> kPrivateUse932Bytes[] = {{0xA0, 0xFD, 0xFE, 0xFF}, {0x61, 0xFF, 0x92, 0x86}, {0xFD}};

TEST(MD5Test, PrivateUseSingleBytesOf932) {
  MD5 md5(932);
  for (std::size_t i = 0; i < std::size(kPrivateUse932); ++i) {
    EXPECT_EQ(Narrow(md5.GetSealtext(kPrivateUse932[i])), UpperHex(OpenSslDigest(kPrivateUse932Bytes[i], kOurWords)))
        << i;
  }
}

// The batch form on every batch path; one this CPU lacks is skipped.
class MD5BatchTest : public ::testing::TestWithParam<BatchPath> {
 protected:
  // GTEST_SKIP in SetUp skips the test body, so the Avx2 and Avx512 instances report as skipped on
  // a CPU without those instructions.
  void SetUp() override {
    if (!BatchPathSupported(GetParam())) GTEST_SKIP() << BatchPathName(GetParam()) << " is not available on this CPU";
  }
};

// Each result equals GetSealtext's for the same password, an error included, with the failing
// password in the middle of the batch and the batch longer than one internal group.
TEST_P(MD5BatchTest, EachResultIsGetSealtextsOwn) {
  // The fixed head holds the edge cases: items 4 and 6 overflow and are checked by index below; 55
  // and 56 bytes straddle the point where the 8-byte length still fits after the pad byte (55 + 1
  // + 8 = 64); 64 and 65 straddle a full block; the last two end a 64-unit text with 0x7F or 0x80,
  // one unit either side of the top of ASCII.
  std::vector<std::u16string> passwords = {u"",
                                           u"password",
                                           u"密码",
                                           std::u16string(32767, u'a'),
                                           std::u16string(32768, u'a'),
                                           u"a\xD800",
                                           std::u16string(16384, u'中'),
                                           u"abc",
                                           std::u16string(55, u'x'),
                                           std::u16string(56, u'x'),
                                           std::u16string(64, u'y'),
                                           std::u16string(65, u'y'),
                                           std::u16string(63, u'y') + u'\x7F',
                                           std::u16string(63, u'y') + u'\x80'};
  std::mt19937 random(5);
  // The literal has nine units with its terminating zero; subtracting 1 from std::size leaves the
  // eight characters to draw from.
  const char16_t alphabet[] = u"aZ7 中文€한";
  for (int k = 0; k < 700; ++k) {
    // One password in 50 may have up to 2,000 characters, the rest up to 20; the spaces are
    // overwritten on the next line.
    std::u16string password(std::uniform_int_distribution<std::size_t>(0, k % 50 == 0 ? 2000 : 20)(random), u' ');
    for (auto& c : password) c = alphabet[random() % (std::size(alphabet) - 1)];
    passwords.push_back(password);
  }
  MD5 md5;
  const std::vector<SealtextResult> results = md5.GetSealtextBatch(passwords, GetParam());
  ASSERT_EQ(results.size(), passwords.size());
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    SCOPED_TRACE("password " + std::to_string(i) + " of " + std::to_string(passwords[i].size()) + " characters");
    std::u16string text;
    // The reference is GetSealtext on the same object after the batch, so the batch must also
    // leave the object usable.
    const int error = platform::ErrorOf([&] { text = md5.GetSealtext(passwords[i]); });
    EXPECT_EQ(results[i].Error, error);
    EXPECT_EQ(results[i].Text, text);
  }
  EXPECT_EQ(results[4].Error, platform::kOverflow);
  EXPECT_EQ(results[6].Error, platform::kOverflow);
  EXPECT_EQ(Narrow(results[1].Text), "9A5DA8DE4B1A33001669E81B935E96D9");
}

// The buffer form: every text where it belongs, a failed one as 32 zero bytes with its error, and
// a buffer too small refused before anything is written.
TEST_P(MD5BatchTest, BufferFormWritesEveryTextInItsPlace) {
  std::vector<std::u16string> passwords;
  // 600 passwords of 'p' plus 0 to 39 '中', 1 to 79 bytes each, span several internal groups; three
  // slots are then replaced with two overflowing passwords and a known one at the very end.
  for (int k = 0; k < 600; ++k) passwords.push_back(u"p" + std::u16string(static_cast<std::size_t>(k % 40), u'中'));
  passwords[7] = std::u16string(32768, u'a');
  passwords[300] = std::u16string(16384, u'中');
  passwords[599] = u"password";
  MD5 md5;
  // Each text takes kDigestTextLength chars with no terminator; the extra '#' past the 600 texts
  // shows any write beyond the last slot.
  std::vector<char> texts(kDigestTextLength * passwords.size() + 1, '#');
  // Errors start at -1 so that a slot the call never wrote stays visible.
  std::vector<std::int32_t> errors(passwords.size(), -1);
  md5.GetSealtextBatch(passwords, texts, errors, GetParam());
  const std::vector<SealtextResult> results = md5.GetSealtextBatch(passwords, GetParam());
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    SCOPED_TRACE("password " + std::to_string(i));
    const std::string text(texts.data() + kDigestTextLength * i, kDigestTextLength);
    EXPECT_EQ(errors[i], results[i].Error);
    EXPECT_EQ(text, results[i].Error == 0 ? Narrow(md5.GetSealtext(passwords[i])) : std::string(32, '\0'));
  }
  EXPECT_EQ(errors[7], platform::kOverflow);
  EXPECT_EQ(errors[300], platform::kOverflow);
  EXPECT_EQ(std::string(texts.data() + kDigestTextLength * 599, kDigestTextLength), "9A5DA8DE4B1A33001669E81B935E96D9");
  EXPECT_EQ(texts.back(), '#');

  // Two passwords need 2 × kDigestTextLength chars and two error slots; one char short, or one
  // slot short, must be refused with kInvalidCall, and the unchanged '#' fill and -1 prove nothing
  // was written first.
  std::vector<char> tooFewTexts(kDigestTextLength * 2 - 1, '#');
  std::vector<std::int32_t> tooFewErrors(1, -1);
  const std::u16string two[] = {u"a", u"b"};
  EXPECT_EQ(platform::ErrorOf([&] { md5.GetSealtextBatch(two, tooFewTexts, errors, GetParam()); }),
            platform::kInvalidCall);
  EXPECT_EQ(platform::ErrorOf([&] { md5.GetSealtextBatch(two, texts, tooFewErrors, GetParam()); }),
            platform::kInvalidCall);
  EXPECT_EQ(tooFewTexts, std::vector<char>(kDigestTextLength * 2 - 1, '#'));
  EXPECT_EQ(tooFewErrors[0], -1);
}

TEST_P(MD5BatchTest, InitialValuesAndCodePageOfTheObject) {
  const std::u16string passwords[] = {u"abc", u"中文"};
  const auto rfc = MD5(kDefaultCodePage, kRfc1321InitialValues).GetSealtextBatch(passwords, GetParam());
  EXPECT_EQ(Narrow(rfc[0].Text), "900150983CD24FB0D6963F7D28E17F72");
  const auto western = MD5(1252).GetSealtextBatch(passwords, GetParam());
  EXPECT_EQ(Narrow(western[1].Text), UpperHex(OpenSslDigest(AsBytes("??"), kOurWords)));
  // An empty span gives an empty vector rather than an error.
  EXPECT_TRUE(MD5().GetSealtextBatch(std::span<const std::u16string>(), GetParam()).empty());
}

TEST_P(MD5BatchTest, PrivateUseSingleBytesOf932) {
  const auto results = MD5(932).GetSealtextBatch(kPrivateUse932, GetParam());
  ASSERT_EQ(results.size(), std::size(kPrivateUse932));
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].Error, 0) << i;
    EXPECT_EQ(Narrow(results[i].Text), UpperHex(OpenSslDigest(kPrivateUse932Bytes[i], kOurWords))) << i;
  }
}

// Auto is tested with the named paths; each instance is named by BatchPathName of its path.
INSTANTIATE_TEST_SUITE_P(Paths, MD5BatchTest,
                         ::testing::Values(BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512, BatchPath::Auto),
                         [](const auto& path) { return std::string(BatchPathName(path.param)); });

// A text of more UTF-16 units than any code page fits in 32,767 bytes is error 6 before any of it
// is converted; 65,534 units can still fit (32,767 characters beyond the BMP, one "?" each).
TEST(MD5Test, TextTooLongForAnyCodePageIsRefusedBeforeConverting) {
  struct Row {
    const char* name;
    std::u16string password;
    std::int32_t error;
  };
  std::u16string pairs;
  // U+1F600 lies beyond the BMP and takes two units, so 32,767 of them make 65,534 units.
  for (int k = 0; k < 32767; ++k) pairs += u"\U0001F600";
  // 65,535 units are refused although each '한' would be a single '?' byte; 1,048,576 units check
  // that a very large input is refused just as early.
  const Row rows[] = {
      {"65,535 units without bytes", std::u16string(65535, u'한'), platform::kOverflow},
      {"1,048,576 units", std::u16string(1 << 20, u'中'), platform::kOverflow},
      {"32,768 pairs", pairs + u"\U0001F600", platform::kOverflow},
      {"32,767 pairs", pairs, 0},
  };
  for (const Row& row : rows) {
    MD5 md5;
    // unitsConverted counts the units the converter has processed; for a refused row it must not
    // move, showing the check came before conversion.
    const std::uint64_t before = md5.conversion().unitsConverted();
    EXPECT_EQ(platform::ErrorOf([&] { md5.GetSealtext(row.password); }), row.error) << row.name;
    if (row.error != 0) {
      EXPECT_EQ(md5.conversion().unitsConverted(), before) << row.name << ": converted";
    }
  }
  // Each character beyond the BMP becomes one '?', not one per unit, so 32,767 pairs hash like
  // 32,767 '?'.
  EXPECT_EQ(Narrow(MD5().GetSealtext(pairs)), Narrow(MD5().GetSealtext(std::u16string(32767, u'?'))));
}

}  // namespace
}  // namespace digest
