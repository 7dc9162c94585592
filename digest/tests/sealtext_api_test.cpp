// <desklets/sealtext.h> as an application uses it. libargon2, called directly, is the peer that
// checks the wrapped values: its own PHC decoder and verifier must accept what we write.
#include <desklets/sealtext.h>
#include <desklets/secret.h>

#include <argon2.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using desklets::SealtextDigest;
using desklets::SealtextError;
using desklets::WrapParameters;

// Small parameters keep the tests quick; the defaults are used where they are what is tested.
constexpr WrapParameters kQuick{64, 1, 1};

// 0 when f succeeds, else the number of the SealtextError it threw; the message must not hold
// `secret` when one is given.
int ErrorOf(const std::function<void()>& f, const std::string& secret = {}) {
  try {
    f();
  } catch (const SealtextError& e) {
    // An empty secret skips the check, since finding "" would always succeed at position 0.
    if (!secret.empty()) {
      EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << "message holds the password";
    }
    return e.number();
  }
  return 0;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// libargon2's verdict on our wrapped string read as its own PHC string "$argon2id$...".
int Argon2Verdict(const std::string& wrapped, const std::string& digestText) {
  // Our string differs from libargon2's PHC form only in its algorithm name, so swapping the
  // prefix hands libargon2 the parameters, salt and hash exactly as written.
  const std::string prefix = "$sealtext-argon2id$";
  EXPECT_EQ(wrapped.rfind(prefix, 0), 0u);
  const std::string phc = "$argon2id$" + wrapped.substr(prefix.size());
  // The digest text itself, without a terminator, is the Argon2id password; ARGON2_OK means it
  // matches.
  return argon2id_verify(phc.c_str(), digestText.data(), digestText.size());
}

// --- Digest texts ---

struct ParseRow {
  const char* name;
  std::string text;
  bool valid;
};
void PrintTo(const ParseRow& row, std::ostream* os) { *os << row.name; }

class ParseSealtextTest : public ::testing::TestWithParam<ParseRow> {};

// The 16 bytes of "password"'s text "9A8C…8F", in the order its digit pairs are written.
const SealtextDigest kPasswordDigest = {0x9A, 0x8C, 0x49, 0x97, 0x38, 0x97, 0x1C, 0x6E,
                                        0x25, 0xC1, 0xC5, 0x55, 0x82, 0x88, 0xD2, 0x8F};

TEST_P(ParseSealtextTest, TakesExactly32HexDigitsOfEitherCase) {
  const auto parsed = desklets::parseSealtext(GetParam().text);
  ASSERT_EQ(parsed.has_value(), GetParam().valid);
  if (GetParam().valid) {
    EXPECT_EQ(*parsed, kPasswordDigest);
  }
}

// Each invalid row but the empty and the length ones is exactly 32 characters, so only its named
// fault can make it fail: a space, a newline, "0x", a NUL or a two-byte UTF-8 character in the
// place of hex digits.
INSTANTIATE_TEST_SUITE_P(Texts, ParseSealtextTest,
                         ::testing::Values(ParseRow{"UpperCase", "9A5DA8DE4B1A33001669E81B935E96D9", true},
                                           ParseRow{"LowerCase", "9a0dfa1c003d8444fd98afa74d0d6d89", true},
                                           ParseRow{"MixedCase", "9a8C499738971c6E25C1c5558288D28f", true},
                                           ParseRow{"Empty", "", false},
                                           ParseRow{"OneDigitShort", "9A8C499738971C6E25C1C5558288D28", false},
                                           ParseRow{"OneDigitLong", "9A5DA8DE4B1A33001669E81B935E96D90", false},
                                           ParseRow{"LetterBeyondF", "9A8C499738971C6E25C1C5558288D28G", false},
                                           ParseRow{"LeadingSpace", " 9A8C499738971C6E25C1C5558288D28", false},
                                           ParseRow{"TrailingNewline", "9A8C499738971C6E25C1C5558288D28\n", false},
                                           ParseRow{"HexPrefix", "0x9A8C499738971C6E25C1C5558288D2", false},
                                           ParseRow{"NulInside",
                                                    std::string("9A8C499738971C6E\0"
                                                                "5C1C5558288D28F",
                                                                32),
                                                    false},
                                           ParseRow{"NonAsciiByte", "9A8C499738971C6E25C1C5558288D2\xC3\xA9", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SealtextTextTest, WritesUpperCaseDigitsInByteOrderAndParsesBack) {
  SealtextDigest digest;
  // i × 17 gives bytes 00, 11, …, FF (15 × 17 = 255); adding 10 to the first makes it 0A, whose
  // leading zero must be written.
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i * 17 + (i == 0 ? 10 : 0));
  EXPECT_EQ(desklets::sealtextText(digest), "0A112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(desklets::sealtextText(kPasswordDigest), "9A5DA8DE4B1A33001669E81B935E96D9");
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    for (auto& b : digest) b = static_cast<std::uint8_t>(random());
    const std::string text = desklets::sealtextText(digest);
    ASSERT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    // Every random digest must come back unchanged through text and parse.
    ASSERT_EQ(desklets::parseSealtext(text), digest);
  }
}

TEST(SameSealtextTest, EqualOnlyWhenEveryBitIs) {
  EXPECT_TRUE(desklets::sameSealtext(kPasswordDigest, kPasswordDigest));
  // All 128 single-bit changes are tried, in both argument orders, so no byte or bit can be left
  // out of the comparison.
  for (std::size_t byte = 0; byte < 16; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      SealtextDigest other = kPasswordDigest;
      other[byte] = static_cast<std::uint8_t>(other[byte] ^ (1 << bit));
      ASSERT_FALSE(desklets::sameSealtext(kPasswordDigest, other)) << "byte " << byte << " bit " << bit;
      ASSERT_FALSE(desklets::sameSealtext(other, kPasswordDigest)) << "byte " << byte << " bit " << bit;
    }
  }
}

// --- Digests of UTF-8 and of many passwords ---

struct Utf8Row {
  const char* name;
  std::string password;
  std::string text;  // empty: error 5
};
void PrintTo(const Utf8Row& row, std::ostream* os) { *os << row.name; }

class DigestUtf8Test : public ::testing::TestWithParam<Utf8Row> {};

TEST_P(DigestUtf8Test, GivesTheDigestOfTheTextOrError5) {
  desklets::Sealtext sealtext;
  const Utf8Row& row = GetParam();
  if (row.text.empty()) {
    EXPECT_EQ(ErrorOf([&] { sealtext.digestUtf8(row.password); }), 5);
  } else {
    EXPECT_EQ(sealtext.digestUtf8(row.password), row.text);
  }
}

// ChineseInGbk expects the same text as the GBK row of the MD5 tests; each of the last five rows
// breaks one UTF-8 rule and must be error 5.
INSTANTIATE_TEST_SUITE_P(
    Passwords, DigestUtf8Test,
    ::testing::Values(Utf8Row{"Empty", "", "A529B29E7573A3E8263C787914E81A8A"},
                      Utf8Row{"Abc", "abc", "4EB101D94431F242BD9982E1B93A12F7"},
                      Utf8Row{"Password", "password", "9A5DA8DE4B1A33001669E81B935E96D9"},
                      Utf8Row{"ChineseInGbk", "\xE5\xAF\x86\xE7\xA0\x81", "6E2561B52B0C38ABF570F0060CB99F15"},
                      Utf8Row{"LoneContinuationByte", "a\x80", ""}, Utf8Row{"OverlongSlash", "\xC0\xAF", ""},
                      Utf8Row{"TruncatedSequence", "\xE5\xAF", ""}, Utf8Row{"EncodedSurrogate", "\xED\xA0\x80", ""},
                      Utf8Row{"BeyondUnicode", "\xF4\x90\x80\x80", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DigestUtf8Test, AgreesWithTheUtf16DigestInEveryCodePage) {
  for (const int codePage : {936, 1252, 932, 1258}) {
    desklets::Sealtext sealtext(codePage);
    // The UTF-8 and UTF-16 forms of "Café €" must convert alike in every code page, replacements
    // included.
    EXPECT_EQ(sealtext.digestUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), Narrow(sealtext.digest(u"Café €"))) << codePage;
  }
}

// Every outcome is digest()'s text or the error it throws, whatever its neighbours, across the
// batch's groups of 256.
TEST(DigestManyTest, EachOutcomeIsWhatDigestGivesOrThrows) {
  // Items 4 and 7 overflow on bytes, 32,768 and 16,384 × 2 = 32,768; the others pass.
  std::vector<std::u16string> passwords = {u"",
                                           u"password",
                                           u"密码",
                                           std::u16string(32767, u'a'),
                                           std::u16string(32768, u'a'),
                                           u"\xD800x",
                                           u"한국어",
                                           std::u16string(16384, u'中')};
  std::mt19937 random(5);
  for (int k = 0; k < 700; ++k) {
    std::u16string p(random() % 70, u'x');
    // One password in three draws from the 64 characters starting at U+4E00, the rest from 'a' to
    // 'z'; lengths run from 0 to 69.
    for (auto& c : p) c = static_cast<char16_t>(k % 3 == 0 ? 0x4E00 + random() % 64 : 'a' + random() % 26);
    passwords.push_back(p);
    // k = 0, 97, …, 679 adds 8 of these, each 40,000 bytes, among passing neighbours.
    if (k % 97 == 0) passwords.push_back(std::u16string(40000, u'b'));  // fails alone
  }
  const std::vector<std::u16string_view> views(passwords.begin(), passwords.end());
  desklets::Sealtext sealtext;
  const std::vector<desklets::SealtextOutcome> outcomes = sealtext.digestMany(views);
  ASSERT_EQ(outcomes.size(), passwords.size());
  int failures = 0;
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    const int error = ErrorOf([&] { sealtext.digest(passwords[i]); });
    ASSERT_EQ(outcomes[i].error, error) << "password " << i;
    if (error != 0) {
      ++failures;
      EXPECT_TRUE(outcomes[i].text.empty()) << "password " << i;
    } else {
      ASSERT_EQ(outcomes[i].text, sealtext.digest(passwords[i])) << "password " << i;
    }
  }
  EXPECT_EQ(failures, 2 + 8);       // 32,768 "a", 16,384 "中" and the eight of 40,000 "b"
  EXPECT_EQ(outcomes[7].error, 6);  // 16,384 double-byte characters: 32,768 bytes
  // An empty list gives an empty vector.
  EXPECT_TRUE(sealtext.digestMany({}).empty());

  // The buffer form gives the same texts and errors, a failed text as 32 zero bytes.
  std::vector<char> texts(32 * views.size());
  std::vector<int> errors(views.size(), -1);
  // Texts and errors are written in place: 32 chars per password and an error number each.
  sealtext.digestMany(views, texts, errors);
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    ASSERT_EQ(errors[i], outcomes[i].error) << "password " << i;
    const std::u16string text(texts.begin() + 32 * static_cast<std::ptrdiff_t>(i),
                              texts.begin() + 32 * static_cast<std::ptrdiff_t>(i + 1));
    ASSERT_EQ(text, errors[i] == 0 ? outcomes[i].text : std::u16string(32, u'\0')) << "password " << i;
  }
  std::vector<char> tooSmall(32 * views.size() - 1);
  // One char short of 32 per password is refused with error 5.
  EXPECT_EQ(ErrorOf([&] { sealtext.digestMany(views, tooSmall, errors); }), 5);
}

// The buffer form for UTF-8 passwords: each text is digestUtf8's, or 32 zero bytes and the error it
// throws, in batches larger than one of the library's (ASCII ones are digested where they lie).
TEST(DigestManyTest, Utf8PasswordsGiveWhatDigestUtf8GivesOrThrows) {
  std::vector<std::string> passwords = {
      "", "password", "密码", std::string(32767, 'a'), std::string(32768, 'a'), "ab\xC0", "한국어", "\xED\xA0\x80x"};
  std::string longest;
  for (int k = 0; k < 16384; ++k) longest += "中";
  passwords.push_back(longest);  // 32,768 bytes in code page 936
  std::mt19937 random(9);
  // 9,000 printable-ASCII passwords exceed one library batch; every thousandth gets a non-ASCII
  // 'é', nine in all among the ASCII ones.
  for (int k = 0; k < 9000; ++k) {
    std::string p(random() % 70, 'x');
    for (auto& c : p) c = static_cast<char>(' ' + random() % 95);
    passwords.push_back(k % 1000 == 0 ? p + "é" : p);
  }
  const std::vector<std::string_view> views(passwords.begin(), passwords.end());
  desklets::Sealtext sealtext;
  std::vector<char> texts(32 * views.size());
  std::vector<int> errors(views.size(), -1);
  sealtext.digestManyUtf8(views, texts, errors);
  int failures = 0;
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    const int error = ErrorOf([&] { sealtext.digestUtf8(passwords[i]); });
    ASSERT_EQ(errors[i], error) << "password " << i;
    failures += error != 0;
    const std::string text(texts.begin() + 32 * static_cast<std::ptrdiff_t>(i),
                           texts.begin() + 32 * static_cast<std::ptrdiff_t>(i + 1));
    ASSERT_EQ(text, error == 0 ? sealtext.digestUtf8(passwords[i]) : std::string(32, '\0')) << "password " << i;
  }
  EXPECT_EQ(failures, 4);  // 32,768 "a", two not UTF-8, 16,384 "中"
  std::vector<char> tooSmall(32 * views.size() - 1);
  EXPECT_EQ(ErrorOf([&] { sealtext.digestManyUtf8(views, tooSmall, errors); }), 5);
  // One error slot fewer than passwords is refused as well.
  std::vector<int> fewErrors(views.size() - 1);
  EXPECT_EQ(ErrorOf([&] { sealtext.digestManyUtf8(views, texts, fewErrors); }), 5);
}

// --- Wrapping ---

const std::regex kWrappedForm(
    R"(\$sealtext-argon2id\$v=19\$m=(\d+),t=(\d+),p=(\d+)\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})");

TEST(WrapSealtextTest, DefaultsAreOwaspsAndLibargon2AcceptsTheString) {
  const std::string wrapped = desklets::wrapSealtext("9a0dfa1c003d8444fd98afa74d0d6d89");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(wrapped, match, kWrappedForm)) << wrapped;
  // The default parameters are written as m=19456 KiB, t=2 and p=1.
  EXPECT_EQ(match[1], "19456");
  EXPECT_EQ(match[2], "2");
  EXPECT_EQ(match[3], "1");
  EXPECT_TRUE(desklets::isWrappedSealtext(wrapped));
  // Hashed as the upper-case text, whichever case it was given in.
  EXPECT_EQ(Argon2Verdict(wrapped, "9A5DA8DE4B1A33001669E81B935E96D9"), ARGON2_OK);
  EXPECT_EQ(Argon2Verdict(wrapped, "9a0dfa1c003d8444fd98afa74d0d6d89"), ARGON2_VERIFY_MISMATCH);
  // verifySealtextUtf8 digests the password and checks it against the wrapped value; one changed
  // letter must not match.
  EXPECT_TRUE(desklets::verifySealtextUtf8("password", wrapped));
  EXPECT_FALSE(desklets::verifySealtextUtf8("passwore", wrapped));
}

TEST(WrapSealtextTest, EveryWrapHasItsOwnSalt) {
  const std::string a = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick);
  const std::string b = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick);
  // Everything before the last '$' ends with the salt, so two wraps of the same text must differ
  // there.
  EXPECT_NE(a.substr(0, a.rfind('$')), b.substr(0, b.rfind('$')));
  EXPECT_TRUE(desklets::verifySealtext(u"password", a));
  EXPECT_TRUE(desklets::verifySealtext(u"password", b));
}

// A chosen salt gives one value for one salt, which libargon2 accepts and the parser reads back.
TEST(WrapSealtextTest, AChosenSaltGivesOneValueThatParsesBack) {
  std::array<std::uint8_t, 16> salt{};
  // Sixteen salt bytes, 0xF0 to 0xFF.
  for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(0xF0 + i);
  const std::string a = desklets::wrapSealtext("9a0dfa1c003d8444fd98afa74d0d6d89", {64, 2, 2}, salt);
  const std::string b = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", {64, 2, 2}, salt);
  // The same salt and parameters give one string whatever case the digest was given in, so only
  // digest, salt and parameters decide it.
  EXPECT_EQ(a, b);
  EXPECT_EQ(Argon2Verdict(a, "9A5DA8DE4B1A33001669E81B935E96D9"), ARGON2_OK);
  EXPECT_TRUE(desklets::verifySealtext(u"password", a));
  const auto parsed = desklets::parseWrappedSealtext(a);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->parameters.memoryKiB, 64u);
  EXPECT_EQ(parsed->parameters.iterations, 2u);
  EXPECT_EQ(parsed->parameters.parallelism, 2u);
  EXPECT_EQ(parsed->salt, salt);
  // Flipping one bit of the salt must change the string and its hash.
  salt[15] ^= 1;
  const std::string c = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", {64, 2, 2}, salt);
  EXPECT_NE(c, a);
  EXPECT_NE(desklets::parseWrappedSealtext(c)->hash, parsed->hash);
  // Zero passes is refused with error 5, as is a text that is not a digest.
  EXPECT_EQ(ErrorOf([&] { desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", {64, 0, 1}, salt); }), 5);
  EXPECT_EQ(ErrorOf([&] { desklets::wrapSealtext("not a digest", kQuick, salt); }), 5);
}

TEST(WrapSealtextTest, TheParserTakesOnlyTheWrittenForm) {
  const std::string good = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick);
  ASSERT_TRUE(desklets::parseWrappedSealtext(good).has_value());
  // The last two replace the parameters with m=064, a leading zero, and t=17, beyond what the
  // parser takes; searching for '$' from 30 skips the prefix and version and lands on the '$'
  // before the salt, keeping salt and hash.
  for (const std::string& bad :
       {std::string(), std::string("9A5DA8DE4B1A33001669E81B935E96D9"), good.substr(0, good.size() - 1), good + "A",
        std::string("$sealtext-argon2id$v=19$m=064,t=1,p=1") + good.substr(good.find("$", 30)),
        std::string("$sealtext-argon2id$v=19$m=64,t=17,p=1") + good.substr(good.find("$", 30))}) {
    EXPECT_FALSE(desklets::parseWrappedSealtext(bad).has_value()) << bad;
  }
}

struct ParametersRow {
  const char* name;
  WrapParameters parameters;
};
void PrintTo(const ParametersRow& row, std::ostream* os) { *os << row.name; }

class WrapParametersTest : public ::testing::TestWithParam<ParametersRow> {};

// The string records the parameters, libargon2 reading them gets the same hash, and verifying
// uses them: the same salt and hash under other recorded parameters no longer match.
TEST_P(WrapParametersTest, AreRecordedAndHonoured) {
  const WrapParameters& p = GetParam().parameters;
  const std::string wrapped = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", p);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(wrapped, match, kWrappedForm)) << wrapped;
  EXPECT_EQ(match[1], std::to_string(p.memoryKiB));
  EXPECT_EQ(match[2], std::to_string(p.iterations));
  EXPECT_EQ(match[3], std::to_string(p.parallelism));
  EXPECT_EQ(Argon2Verdict(wrapped, "9A5DA8DE4B1A33001669E81B935E96D9"), ARGON2_OK);
  EXPECT_TRUE(desklets::verifySealtext(u"password", wrapped));
  // Raising t by one, or m by 8 so that it stays at least 8 KiB per lane, keeps salt and hash but
  // must break the match, showing the recorded parameters feed the hash.
  const std::string parameters = "m=" + std::to_string(p.memoryKiB) + ",t=" + std::to_string(p.iterations);
  std::string otherPasses = wrapped;
  otherPasses.replace(otherPasses.find(parameters), parameters.size(),
                      "m=" + std::to_string(p.memoryKiB) + ",t=" + std::to_string(p.iterations + 1));
  EXPECT_FALSE(desklets::verifySealtext(u"password", otherPasses));
  std::string otherMemory = wrapped;
  otherMemory.replace(otherMemory.find(parameters), parameters.size(),
                      "m=" + std::to_string(p.memoryKiB + 8) + ",t=" + std::to_string(p.iterations));
  EXPECT_FALSE(desklets::verifySealtext(u"password", otherMemory));
}

// Smallest is m=8 with one lane, the floor of 8 KiB per lane; SixteenLanes is 16 lanes at exactly
// 16 × 8 = 128 KiB.
INSTANTIATE_TEST_SUITE_P(Parameters, WrapParametersTest,
                         ::testing::Values(ParametersRow{"Smallest", {8, 1, 1}},
                                           ParametersRow{"ThreePasses", {64, 3, 1}},
                                           ParametersRow{"TwoLanes", {256, 2, 2}},
                                           ParametersRow{"SixteenLanes", {128, 1, 16}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WrapSealtextTest, RefusesWhatIsNotADigestAndParametersOutOfRange) {
  for (const char* text : {"", "9A8C499738971C6E25C1C5558288D28", "9A5DA8DE4B1A33001669E81B935E96D9F",
                           "9A8C499738971C6E25C1C5558288D2 F", "$sealtext-argon2id$v=19"}) {
    EXPECT_EQ(ErrorOf([&] { desklets::wrapSealtext(text, kQuick); }), 5) << text;
  }
  // Refused: zero lanes or passes, less than 8 KiB per lane (7 for one lane, 15 for two), 17
  // passes or lanes, memory over 2^21 KiB, and 2^21 KiB with 3 passes, 6 GiB of memory × passes
  // against 4 GiB at 2 passes, the cap used in the limit tests.
  const WrapParameters refused[] = {{64, 1, 0},
                                    {64, 0, 1},
                                    {7, 1, 1},
                                    {15, 1, 2},
                                    {64, 17, 1},
                                    {128, 1, 17},
                                    {(1u << 21) + 1, 1, 1},
                                    {1u << 21, 3, 1},
                                    {UINT32_MAX, UINT32_MAX, UINT32_MAX}};
  for (const WrapParameters& p : refused) {
    EXPECT_EQ(ErrorOf([&] { desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", p); }), 5)
        << "m=" << p.memoryKiB << " t=" << p.iterations << " p=" << p.parallelism;
  }
}

// --- Verifying ---

TEST(VerifySealtextTest, TakesADigestInEitherCaseOrAWrappedOne) {
  EXPECT_TRUE(desklets::verifySealtext(u"password", "9A5DA8DE4B1A33001669E81B935E96D9"));
  EXPECT_TRUE(desklets::verifySealtext(u"password", "9a0dfa1c003d8444fd98afa74d0d6d89"));
  EXPECT_FALSE(desklets::verifySealtext(u"Password", "9A5DA8DE4B1A33001669E81B935E96D9"));
  EXPECT_TRUE(desklets::verifySealtextUtf8("\xE5\xAF\x86\xE7\xA0\x81", "6E2561B52B0C38ABF570F0060CB99F15"));
  EXPECT_TRUE(desklets::verifySealtext(u"", "A529B29E7573A3E8263C787914E81A8A"));
  // The code page is honoured: "é" is E9 in 1252 and A8 A6 in 936.
  const std::string western = desklets::Sealtext(1252).digestUtf8("caf\xC3\xA9");
  EXPECT_TRUE(desklets::verifySealtextUtf8("caf\xC3\xA9", western, 1252));
  // Without a code page the default is used, where 'é' has other bytes, so the 1252 digest does
  // not match.
  EXPECT_FALSE(desklets::verifySealtextUtf8("caf\xC3\xA9", western));
  const std::string wrapped = desklets::wrapSealtext(western, kQuick);
  EXPECT_TRUE(desklets::verifySealtextUtf8("caf\xC3\xA9", wrapped, 1252));
  // The wrapped value keeps that dependence: in 936 the password digests to another text and
  // fails.
  EXPECT_FALSE(desklets::verifySealtextUtf8("caf\xC3\xA9", wrapped, 936));
}

// The password's own errors keep their numbers, 6 for too long and 5 for bytes that are not UTF-8,
// against a plain or a wrapped value, and messages never contain the password.
TEST(VerifySealtextTest, PasswordErrorsAreThoseOfTheDigestAndNeverQuoteIt) {
  const std::string wrapped = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick);
  const std::u16string tooLong(32768, u'z');
  const std::string tooLongUtf8(32768, 'z');
  const std::string secret = "hunter2\xFF";
  for (const std::string& stored : {std::string("9A5DA8DE4B1A33001669E81B935E96D9"), wrapped}) {
    EXPECT_EQ(ErrorOf([&] { desklets::verifySealtext(tooLong, stored); }), 6);
    EXPECT_EQ(ErrorOf([&] { desklets::verifySealtextUtf8(tooLongUtf8, stored); }, "zzzzzzzz"), 6);
    EXPECT_EQ(ErrorOf([&] { desklets::verifySealtextUtf8(secret, stored); }, "hunter2"), 5);
    // Code page 437 is refused with error 5.
    EXPECT_EQ(ErrorOf([&] { desklets::verifySealtext(u"password", stored, 437); }), 5);
  }
}

struct MalformedRow {
  const char* name;
  std::string stored;
};
void PrintTo(const MalformedRow& row, std::ostream* os) { *os << row.name; }

class MalformedStoredTest : public ::testing::TestWithParam<MalformedRow> {};

// A wrapped value of "password"'s digest with salt and hash as they are written (22 and 43
// characters), the rows below each spoil one thing.
const std::string kSalt = "c29tZXNhbHRzb21lc2FsdA";                       // "somesaltsomesalt"
const std::string kHash = "CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc";  // 32 bytes
const std::string kGood = "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash;

// A 40,000-unit password alone would be error 6; getting 5 shows the stored value is read and
// refused before the password is digested.
TEST_P(MalformedStoredTest, IsError5WhateverThePassword) {
  EXPECT_EQ(ErrorOf([&] { desklets::verifySealtext(u"password", GetParam().stored); }), 5);
  EXPECT_EQ(ErrorOf([&] { desklets::verifySealtext(std::u16string(40000, u'x'), GetParam().stored); }), 5);
}

// The trailing-bits rows end a field with a character whose unused low bits are set: 43 characters
// carry 258 bits for 32 bytes and 22 carry 132 for 16, leaving 2 and 4 bits that must be zero.
INSTANTIATE_TEST_SUITE_P(
    Stored, MalformedStoredTest,
    ::testing::Values(
        MalformedRow{"Empty", ""}, MalformedRow{"PlainArgon2id", "$argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"OtherVariant", "$sealtext-argon2i$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"PrefixInUpperCase", "$SEALTEXT-ARGON2ID$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"NoVersion", "$sealtext-argon2id$m=64,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"OldVersion", "$sealtext-argon2id$v=16$m=64,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"ParametersReordered", "$sealtext-argon2id$v=19$t=1,m=64,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"ParameterMissing", "$sealtext-argon2id$v=19$m=64,t=1$" + kSalt + "$" + kHash},
        MalformedRow{"ExtraParameter", "$sealtext-argon2id$v=19$m=64,t=1,p=1,k=1$" + kSalt + "$" + kHash},
        MalformedRow{"LeadingZero", "$sealtext-argon2id$v=19$m=064,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"PlusSign", "$sealtext-argon2id$v=19$m=+64,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"EmptyNumber", "$sealtext-argon2id$v=19$m=,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"ZeroPasses", "$sealtext-argon2id$v=19$m=64,t=0,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"ZeroLanes", "$sealtext-argon2id$v=19$m=64,t=1,p=0$" + kSalt + "$" + kHash},
        MalformedRow{"MemoryBelow8PerLane", "$sealtext-argon2id$v=19$m=15,t=1,p=2$" + kSalt + "$" + kHash},
        MalformedRow{"MemoryOf4GiB", "$sealtext-argon2id$v=19$m=4294967295,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"MemoryBeyond32Bits", "$sealtext-argon2id$v=19$m=99999999999,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"MemoryJustOver2GiB", "$sealtext-argon2id$v=19$m=2097153,t=1,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"MemoryTimesPassesOver4GiB", "$sealtext-argon2id$v=19$m=2097152,t=3,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"BillionPasses", "$sealtext-argon2id$v=19$m=64,t=1000000000,p=1$" + kSalt + "$" + kHash},
        MalformedRow{"MillionLanes", "$sealtext-argon2id$v=19$m=16777216,t=1,p=1048576$" + kSalt + "$" + kHash},
        MalformedRow{"SaltShort", "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt.substr(1) + "$" + kHash},
        MalformedRow{"SaltLong", "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "A$" + kHash},
        MalformedRow{"SaltOf8Bytes", "$sealtext-argon2id$v=19$m=64,t=1,p=1$c29tZXNhbHQ$" + kHash},
        MalformedRow{"SaltMissing", "$sealtext-argon2id$v=19$m=64,t=1,p=1$$" + kHash},
        MalformedRow{"HashShort", "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash.substr(1)},
        MalformedRow{"HashLong", "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash + "A"},
        MalformedRow{"HashMissing", "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt},
        MalformedRow{"HashPadded", "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash + "="},
        MalformedRow{"HashNotBase64",
                     "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash.substr(0, 42) + "*"},
        MalformedRow{"HashUrlSafeAlphabet",
                     "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash.substr(0, 42) + "_"},
        MalformedRow{"HashTrailingBitsSet",
                     "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt + "$" + kHash.substr(0, 42) + "d"},
        MalformedRow{"SaltTrailingBitsSet",
                     "$sealtext-argon2id$v=19$m=64,t=1,p=1$" + kSalt.substr(0, 21) + "B$" + kHash},
        MalformedRow{"TrailingDollar", kGood + "$"}, MalformedRow{"TrailingNewline", kGood + "\n"},
        MalformedRow{"NulInside",
                     std::string("$sealtext-argon2id$v=19$m=64,t=1,p=1$\0", 39) + kSalt.substr(1) + "$" + kHash},
        MalformedRow{"DigestWithSpace", "9A8C499738971C6E25C1C5558288D28 "},
        MalformedRow{"DigestTooShort", "9A8C499738971C6E25C1C5558288D28"}),
    [](const auto& row) { return std::string(row.param.name); });

// ErrorOf wraps the call so that any SealtextError would show as a number other than 0.
TEST(MalformedStoredTest, TheUnspoiledRowIsAccepted) {
  // The rows above differ from this one in one thing each; it parses and simply does not match.
  EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(desklets::verifySealtext(u"password", kGood)); }), 0);
}

// The lines of a file of stored digests, across more than the reader's buffer holds at once (1 MiB),
// numbered from where the caller says; refused lines keep their numbers and nothing of their text.
TEST(ReadStoredSealtextsTest, NumbersEveryLineAcrossRefillsAndQuotesNoRefusedOne) {
  const std::string digest = "9A5DA8DE4B1A33001669E81B935E96D9";
  std::string text;
  constexpr long kLines = 40000;  // about 1.6 MB
  for (long i = 0; i < kLines; ++i) {
    // Lines with i % 1000 == 999 hold a bare secret with no digest and must be refused; those with
    // 500 are a digest alone ending in CRLF; the rest are an id, a tab and the digest.
    if (i % 1000 == 999) text += "secret-" + std::to_string(i) + "\n";
    else if (i % 1000 == 500) text += digest + "\r\n";
    else text += "user" + std::to_string(i) + "\t" + digest + "\n";
  }
  // Numbering starts at 11; with false, a byte order mark at the start would stay in the id, as
  // the next test shows.
  const std::vector<desklets::SealtextStoredLine> lines = desklets::readStoredSealtexts(text, 11, false);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  for (long i = 0; i < kLines; ++i) {
    const desklets::SealtextStoredLine& line = lines[static_cast<std::size_t>(i)];
    ASSERT_EQ(line.line, 11 + i);
    if (i % 1000 == 999) {
      EXPECT_TRUE(line.id.empty());
      EXPECT_EQ(line.fault.find("secret"), std::string::npos);
      EXPECT_FALSE(line.fault.empty());
    } else {
      // A line without an id gets its own line number as its id.
      EXPECT_EQ(line.id, i % 1000 == 500 ? std::to_string(11 + i) : "user" + std::to_string(i));
      EXPECT_EQ(desklets::sealtextText(line.digest), digest);
      EXPECT_TRUE(line.fault.empty());
    }
  }
}

TEST(ReadStoredSealtextsTest, ByteOrderMarkOnlyAtTheStartOfTheFile) {
  const std::string line = "\xEF\xBB\xBFid\t9A5DA8DE4B1A33001669E81B935E96D9";
  ASSERT_EQ(desklets::readStoredSealtexts(line).size(), 1u);
  EXPECT_EQ(desklets::readStoredSealtexts(line)[0].id, "id");
  // With false the three byte-order-mark bytes stay at the front of the id.
  EXPECT_EQ(desklets::readStoredSealtexts(line, 5, false)[0].id, "\xEF\xBB\xBFid");
}

// Line numbers are a long from 1: a first line below 1, or lines that would run past the largest
// long, are refused (error 5) instead of numbered out of order; the largest number itself is given.
TEST(ReadStoredSealtextsTest, RefusesLinesItCannotNumber) {
  constexpr long kMax = std::numeric_limits<long>::max();
  const std::string digest = "9A5DA8DE4B1A33001669E81B935E96D9";
  const std::string two = "a\t" + digest + "\n\nb\t" + digest;  // three lines, the second empty
  struct Row {
    std::string text;
    long first;
    int error;
    long lastNumber;  // of the last accepted line
  };
  // Three lines from first end at first + 2, so kMax - 2 ends exactly at kMax while kMax - 1 and
  // kMax are refused whole; one line with a final "\n" fits at kMax, but "\r\n\r\n" makes a
  // second, empty line that cannot be numbered; empty text at kMax has no lines.
  const Row rows[] = {
      {two, 0, 5, 0},
      {two, -1, 5, 0},
      {two, std::numeric_limits<long>::min(), 5, 0},
      {two, kMax, 5, 0},
      {two, kMax - 1, 5, 0},
      {two, kMax - 2, 0, kMax},
      {"a\t" + digest + "\n", kMax, 0, kMax},  // one line: its ending starts no other
      {"a\t" + digest + "\r\n\r\n", kMax, 5, 0},
      {"", kMax, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.first) + " " + std::to_string(row.text.size()));
    std::vector<desklets::SealtextStoredLine> lines;
    EXPECT_EQ(ErrorOf([&] { lines = desklets::readStoredSealtexts(row.text, row.first, false); }), row.error);
    // lastNumber 0 marks rows with no lines to look at.
    if (row.error == 0 && row.lastNumber != 0) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().line, row.lastNumber);
      for (const desklets::SealtextStoredLine& line : lines) EXPECT_GE(line.line, row.first);
    }
  }
}

// --- Limits ---

// What a child process did: its exit status and its peak resident memory (getrusage's ru_maxrss
// of the child, in KiB), so that an allocation is measured, not assumed.
struct ChildRun {
  int status = -1;
  long peakKiB = 0;
};

// Runs f in a child; its exit status is 0, or the number of the SealtextError it threw, or 100
// plus that number for a SealtextLimitError.
ChildRun InChild(const std::function<void()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    int status = 0;
    try {
      f();
    } catch (const desklets::SealtextLimitError& e) {
      status = 100 + e.number();
    } catch (const SealtextError& e) {
      status = e.number();
    } catch (...) {
      status = 99;
    }
    _exit(status);
  }
  ChildRun run;
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and fills usage with its resources, ru_maxrss in KiB on Linux; a failed
  // fork or an abnormal end leaves status -1.
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    run.peakKiB = usage.ru_maxrss;
  }
  return run;
}

// kGood's salt and hash under chosen parameters, for values that parse but may pass a limit.
std::string WrappedWith(const std::string& parameters) {
  return "$sealtext-argon2id$v=19$" + parameters + "$" + kSalt + "$" + kHash;
}

struct LimitRow {
  const char* name;
  desklets::WrapLimits limits;
  std::string parameters;  // asked for by the stored value
  std::string limit;       // the limit refused, or empty for a value at the cap
  std::uint32_t asked;
  std::uint32_t allowed;
};
void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.name; }

class WrapLimitsTest : public ::testing::TestWithParam<LimitRow> {};

TEST_P(WrapLimitsTest, AValueBeyondALimitIsRefusedSayingWhichAndOneAtItRuns) {
  const LimitRow& row = GetParam();
  const std::string stored = WrappedWith(row.parameters);
  if (row.limit.empty()) {
    // A value at a limit parses and runs; it does not match this password, but must not throw.
    EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(desklets::verifySealtext(u"password", stored, 936, row.limits)); }), 0);
    return;
  }
  try {
    desklets::verifySealtextUtf8("Hunter2", stored, 936, row.limits);
    ADD_FAILURE() << "not refused";
  } catch (const desklets::SealtextLimitError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.limit(), row.limit);
    EXPECT_EQ(e.asked(), row.asked);
    EXPECT_EQ(e.allowed(), row.allowed);
    const std::string message = e.what();
    EXPECT_NE(message.find(std::to_string(row.asked)), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(row.allowed)), std::string::npos) << message;
    EXPECT_EQ(message.find("Hunter2"), std::string::npos) << message;
  }
  // Refused whatever the password: even one the digest itself would refuse.
  EXPECT_EQ(ErrorOf([&] { desklets::verifySealtext(std::u16string(40000, u'x'), stored, 936, row.limits); }), 5);
}

constexpr desklets::WrapLimits kDefaultLimits;
// Lowers the memory limit to 65,536 KiB and lanes to 4, as the rows that use it show.
constexpr desklets::WrapLimits kFourLanes{65536, 10, 4, 4};

// MemoryAtTheFormatsCap asks 2^21 KiB, which the parser accepts, so its refusal is the 262,144 KiB
// default limit's; the AtTheLimit rows must run.
INSTANTIATE_TEST_SUITE_P(
    Limits, WrapLimitsTest,
    ::testing::Values(LimitRow{"MemoryJustOver", kDefaultLimits, "m=262145,t=1,p=1", "memory_kib", 262145, 262144},
                      LimitRow{"MemoryAtTheFormatsCap", kDefaultLimits, "m=2097152,t=2,p=16", "memory_kib", 2097152,
                               262144},
                      LimitRow{"PassesJustOver", kDefaultLimits, "m=8,t=11,p=1", "passes", 11, 10},
                      LimitRow{"PassesAtTheLimit", kDefaultLimits, "m=8,t=10,p=1", "", 0, 0},
                      LimitRow{"LanesJustOver", kFourLanes, "m=64,t=1,p=5", "lanes", 5, 4},
                      LimitRow{"LanesAtTheLimit", kFourLanes, "m=64,t=1,p=4", "", 0, 0},
                      LimitRow{"MemoryJustOverALowerLimit", kFourLanes, "m=65537,t=1,p=1", "memory_kib", 65537, 65536},
                      LimitRow{"MemoryAtALowerLimit", kFourLanes, "m=65536,t=1,p=1", "", 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WrapLimitsTest, DefaultsAreDocumented) {
  EXPECT_EQ(kDefaultLimits.maxMemoryKiB, 262144u);
  EXPECT_EQ(kDefaultLimits.maxPasses, 10u);
  EXPECT_EQ(kDefaultLimits.maxLanes, 16u);
}

// The refusal takes none of the memory asked for: measured as the peak resident memory of a child
// that verifies, against a child that verifies a small value and one that verifies at the cap.
TEST(WrapLimitsTest, ARefusalTakesNoneOfTheMemoryAskedFor) {
  // 262,144 KiB, 256 MiB, is the default memory limit.
  constexpr long kCapKiB = 262144;
  const ChildRun small = InChild([] { desklets::verifySealtext(u"password", WrappedWith("m=64,t=1,p=1")); });
  const ChildRun atCap = InChild([] { desklets::verifySealtext(u"password", WrappedWith("m=262144,t=1,p=1")); });
  const ChildRun justOver = InChild([] { desklets::verifySealtext(u"password", WrappedWith("m=262145,t=1,p=1")); });
  const ChildRun farOver = InChild([] { desklets::verifySealtext(u"password", WrappedWith("m=2097152,t=2,p=16")); });
  ASSERT_EQ(small.status, 0);
  ASSERT_EQ(atCap.status, 0);
  // 105 is 100 for a SealtextLimitError plus its number, 5.
  EXPECT_EQ(justOver.status, 105);
  EXPECT_EQ(farOver.status, 105);
  // The measure sees an allocation of the cap's size...
  EXPECT_GE(atCap.peakKiB - small.peakKiB, kCapKiB * 3 / 4) << atCap.peakKiB << " against " << small.peakKiB;
  // ... and the refusals make none.
  EXPECT_LT(justOver.peakKiB - small.peakKiB, kCapKiB / 16) << justOver.peakKiB << " against " << small.peakKiB;
  EXPECT_LT(farOver.peakKiB - small.peakKiB, kCapKiB / 16) << farOver.peakKiB << " against " << small.peakKiB;
}

// An allocator of our own: counts what Argon2id asks of it, and refuses when told to.
struct CountingAllocator {
  static inline std::size_t calls = 0;
  static inline std::size_t largest = 0;
  static inline bool refuse = false;
  static void* Allocate(std::size_t bytes) {
    ++calls;
    largest = std::max(largest, bytes);
    return refuse ? nullptr : std::malloc(bytes);
  }
  static inline std::size_t released = 0;
  static void Release(void* memory, std::size_t) {
    ++released;
    std::free(memory);
  }
  CountingAllocator() {
    calls = largest = released = 0;
    refuse = false;
    desklets::setWrapAllocator(Allocate, Release);
  }
  ~CountingAllocator() { desklets::setWrapAllocator(nullptr, nullptr); }
};

TEST(WrapAllocatorTest, ArgonsMemoryComesFromTheAllocatorGiven) {
  const CountingAllocator allocator;
  // With 1024 KiB in two lanes, the largest request is 1024 × 1024 bytes: all of Argon2id's memory
  // in one block.
  const std::string wrapped = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", {1024, 1, 2});
  EXPECT_EQ(CountingAllocator::largest, 1024u * 1024);
  EXPECT_TRUE(desklets::verifySealtext(u"password", wrapped));
  // Two calls, one for the wrap and one for the verify.
  EXPECT_EQ(CountingAllocator::calls, 2u);
  // A refused value never reaches it.
  EXPECT_EQ(ErrorOf([] { desklets::verifySealtext(u"password", WrappedWith("m=262145,t=1,p=1")); }), 5);
  // The refused value leaves the count at 2.
  EXPECT_EQ(CountingAllocator::calls, 2u);
}

// A null from the allocator must be error 7, for verify and for wrap alike, so that it is never
// reported as a malformed value.
TEST(WrapAllocatorTest, MemoryThatCannotBeHadIsError7NeverMalformed) {
  const CountingAllocator allocator;
  CountingAllocator::refuse = true;
  const std::string stored = WrappedWith("m=1024,t=1,p=1");
  EXPECT_EQ(ErrorOf([&] { desklets::verifySealtextUtf8("Hunter2", stored); }, "Hunter2"), 7);
  EXPECT_EQ(ErrorOf([] { desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick); }), 7);
}

// The threads of a verification change its time, never its hash.
TEST(WrapLimitsTest, LanesComputedInTurnOnOneThreadGiveTheSameHash) {
  // Four lanes computed on one thread must still give the hash that was written with the default
  // threading.
  const std::string wrapped = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", {256, 2, 4});
  desklets::WrapLimits oneThread;
  oneThread.threads = 1;
  EXPECT_TRUE(desklets::verifySealtext(u"password", wrapped, 936, oneThread));
  EXPECT_FALSE(desklets::verifySealtext(u"passwore", wrapped, 936, oneThread));
}

// Sets a stop check for one test, answering what `stop` says, and counting the questions.
struct StopCheck {
  static inline bool stop = false;
  static inline int asked = 0;
  static bool Requested() {
    ++asked;
    return stop;
  }
  StopCheck() {
    stop = false;
    asked = 0;
    desklets::setWrapStopCheck(Requested);
  }
  ~StopCheck() { desklets::setWrapStopCheck(nullptr); }
};

// Values wrapped without a stop check verify the same with one (Argon2id then runs segment by
// segment on this thread), the check asked before each quarter pass of each lane.
TEST(WrapStopCheckTest, ValuesVerifyTheSameWithACheckSet) {
  std::vector<std::string> wrapped;
  for (const desklets::WrapParameters parameters : {desklets::WrapParameters{}, desklets::WrapParameters{256, 3, 4}}) {
    wrapped.push_back(desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", parameters));
  }
  const StopCheck check;
  EXPECT_TRUE(desklets::verifySealtext(u"password", wrapped[0]));
  // Default parameters t=2 and p=1: 2 passes × 4 quarters × 1 lane = 8 checks; the second value
  // adds 3 × 4 × 4 = 48.
  EXPECT_EQ(StopCheck::asked, 2 * 4 * 1);
  EXPECT_TRUE(desklets::verifySealtext(u"password", wrapped[1]));
  EXPECT_EQ(StopCheck::asked, 2 * 4 * 1 + 3 * 4 * 4);
  EXPECT_FALSE(desklets::verifySealtext(u"passwore", wrapped[1]));
}

TEST(WrapStopCheckTest, AStopIsError18ForVerifyAndWrapAndTheAllocatorGetsItsMemoryBack) {
  const std::string stored = desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick);
  const CountingAllocator allocator;
  const StopCheck check;
  StopCheck::stop = true;
  EXPECT_EQ(ErrorOf([&] { desklets::verifySealtextUtf8("Hunter2", stored); }, "Hunter2"), 18);
  EXPECT_EQ(ErrorOf([] { desklets::wrapSealtext("9A5DA8DE4B1A33001669E81B935E96D9", kQuick); }), 18);
  // The first check stops each call, so one check per call; each of the two allocations is handed
  // back.
  EXPECT_EQ(StopCheck::asked, 2);
  EXPECT_EQ(CountingAllocator::calls, 2u);
  EXPECT_EQ(CountingAllocator::released, 2u);
}

// --- A stored value read once ---

// Read and checked once, a stored value verifies any number of passwords, each digested in the code
// page of the object that verifies it.
TEST(SealtextStoredValueTest, ReadOnceItMatchesPasswordsInTheVerifiersCodePage) {
  desklets::Sealtext gbk;
  desklets::Sealtext western(1252);
  // A plain digest in lower case, read once and then used for several passwords.
  const desklets::SealtextStoredValue digest("9a0dfa1c003d8444fd98afa74d0d6d89");
  EXPECT_FALSE(digest.isWrapped());
  EXPECT_TRUE(gbk.verify(u"password", digest));
  EXPECT_TRUE(gbk.verifyUtf8("password", digest));
  EXPECT_FALSE(gbk.verify(u"passwore", digest));
  const std::string cafe = western.digestUtf8("caf\xC3\xA9");
  // Default limits, and true to take only a wrapped value, as the refusal rows show.
  const desklets::SealtextStoredValue wrapped(desklets::wrapSealtext(cafe, kQuick), {}, true);
  EXPECT_TRUE(wrapped.isWrapped());
  EXPECT_TRUE(western.verifyUtf8("caf\xC3\xA9", wrapped));
  // In the default code page 'é' has other bytes, so the same UTF-8 password does not match.
  EXPECT_FALSE(gbk.verifyUtf8("caf\xC3\xA9", wrapped));
  EXPECT_FALSE(western.verifyUtf8("cafe", wrapped));
  // The password's own faults are the digest's, and never quote it.
  EXPECT_EQ(ErrorOf([&] { gbk.verifyUtf8("hunter2\xFF", wrapped); }, "hunter2"), 5);
  EXPECT_EQ(ErrorOf([&] { gbk.verify(std::u16string(32768, u'z'), digest); }), 6);
}

struct StoredValueRow {
  const char* name;
  std::string stored;
  bool wrappedOnly;
  std::string limit;  // the limit refused (SealtextLimitError), or empty for error 5
};
void PrintTo(const StoredValueRow& row, std::ostream* os) { *os << row.name; }

class SealtextStoredValueRefusalTest : public ::testing::TestWithParam<StoredValueRow> {};

// What cannot be checked is refused when the value is read, before any password is digested.
TEST_P(SealtextStoredValueRefusalTest, IsRefusedWhenRead) {
  const StoredValueRow& row = GetParam();
  // Limits lowered to 65,536 KiB and 4 lanes, so small values can pass them.
  const desklets::WrapLimits limits{65536, 10, 4, 4};
  try {
    const desklets::SealtextStoredValue value(row.stored, limits, row.wrappedOnly);
    ADD_FAILURE() << "not refused";
  } catch (const desklets::SealtextLimitError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.limit(), row.limit);
  } catch (const SealtextError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(row.limit, "") << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stored, SealtextStoredValueRefusalTest,
    ::testing::Values(StoredValueRow{"Empty", "", false, ""},
                      StoredValueRow{"DigestOneDigitShort", "9A8C499738971C6E25C1C5558288D28", false, ""},
                      StoredValueRow{"WrappedSpoiled", kGood.substr(0, kGood.size() - 1), false, ""},
                      StoredValueRow{"DigestWhereOnlyWrappedIsTaken", "9A5DA8DE4B1A33001669E81B935E96D9", true, ""},
                      StoredValueRow{"WrappedSpoiledWhereOnlyWrappedIsTaken", kGood.substr(0, kGood.size() - 1), true,
                                     ""},
                      StoredValueRow{"MemoryBeyondTheLimit", WrappedWith("m=65537,t=1,p=1"), false, "memory_kib"},
                      StoredValueRow{"PassesBeyondTheLimit", WrappedWith("m=64,t=11,p=1"), true, "passes"},
                      StoredValueRow{"LanesBeyondTheLimit", WrappedWith("m=64,t=1,p=5"), false, "lanes"}),
    [](const auto& row) { return std::string(row.param.name); });

// --- Wiping ---

// A Secret clears all the memory its value owns: every byte of a std::array, a string's whole
// buffer (also where it was longer once), and what a moved-in value leaves in its source.
TEST(SecretTest, WipesEveryByteTheValueOwns) {
  desklets::Secret<std::array<std::uint8_t, 16>> digest;
  digest->fill(0xAB);
  digest.wipe();
  EXPECT_EQ(*digest, (std::array<std::uint8_t, 16>{}));

  desklets::Secret<std::string> text(std::string(40, 'p'));
  text->resize(8);  // the 32 bytes past the end are still in the buffer
  const std::size_t capacity = text->capacity();
  // The buffer still holds at least the 40 chars, so the wipe has bytes beyond size() to clear.
  ASSERT_GE(capacity, 40u);
  text.wipe();
  // Zeros are counted up to the old capacity, past size(), so only a wipe of the whole buffer
  // passes.
  EXPECT_EQ(std::count(text->data(), text->data() + capacity, '\0'), static_cast<std::ptrdiff_t>(capacity));

  desklets::Secret<std::vector<char16_t>> units(std::vector<char16_t>(24, u'q'));
  units.wipe();
  EXPECT_EQ(*units, std::vector<char16_t>(24, u'\0'));

  // A short string lies inside its object, which keeps its characters when moved from.
  std::string source = "hunter2";
  // The capacity of the short string's inner buffer, all of which must read zero in the moved-from
  // source.
  const std::size_t inside = source.capacity();
  const desklets::Secret<std::string> moved(std::move(source));
  EXPECT_EQ(*moved, "hunter2");
  EXPECT_EQ(std::count(source.data(), source.data() + inside, '\0'), static_cast<std::ptrdiff_t>(inside));
}

}  // namespace
