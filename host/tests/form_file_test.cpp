// Form files: the text format on its own, whatever host saves and loads it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/base64.h"
#include "host/font.h"
#include "host/form_file.h"
#include "platform/error.h"

namespace host::testing {
namespace {

using platform::Variant;

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// One value per case: the Variant saved and the exact text its entry line must have, so the same
// row checks both writing and reading back.
struct ValueCase {
  const char* name;
  Variant value;
  const char* written;  // the entry's line after the key
};
// Lets gtest print a case by its name, not its bytes, when a test fails.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class FormFileValues : public ::testing::TestWithParam<ValueCase> {};

// Dates as serials: the table is built before the date functions are ready.
const ValueCase kValues[] = {
    {"IntegerLowest", Variant::Integer(-32768), "integer -32768"},
    {"Long", Variant::Long(2147483647), "long 2147483647"},
    {"SingleHalf", Variant::Single(10.5f), "single 10.5"},
    {"SingleTenth", Variant::Single(0.1f), "single 0.1"},  // not 0.100000001
    {"DoubleTenth", Variant::Double(0.1), "double 0.1"},
    {"DoubleTiny", Variant::Double(5e-324), "double 5e-324"},
    {"StringChinese", Variant::String(u"无效的值"), "string \"无效的值\""},
    {"StringEscapes", Variant::String(u"a \"b\"\\\n\t\r"), R"(string "a \"b\"\\\n\t\r")"},
    {"StringControlAndLoneSurrogate", Variant::String(std::u16string{u'x', 1, 0xD800, u'y'}),
     R"(string "x\u0001\uD800y")"},
    {"StringEmoji", Variant::String(u"\U0001F600"), "string \"\U0001F600\""},
    {"StringEmpty", Variant::String(u""), "string \"\""},
    {"BooleanTrue", Variant::Boolean(true), "boolean true"},
    {"BooleanFalse", Variant::Boolean(false), "boolean false"},
    {"Date", Variant::Date(41158), "date 2012-09-06"},
    {"DateWithTime", Variant::Date(45413.75), "date 2024-05-01T18:00:00"},
    // Before the epoch the fraction still counts forward from midnight of the day.
    {"DateBeforeEpochWithTime", Variant::Date(-1.25), "date 1899-12-29T06:00:00"},
    {"Bytes", Variant::Bytes({0, 1, 2, 255}), "bytes AAEC/w=="},
    {"BytesEmpty", Variant::Bytes({}), "bytes "},
    {"Empty", Variant(), "empty"},
};

// Each value is written as the only entry of a single control, then compared byte for byte with
// the expected file. It is then read back and compared as a Variant, so, e.g., 0.1f must return as
// the same float from the text 0.1.
TEST_P(FormFileValues, WrittenReadablyAndReadBackTheSame) {
  const auto& c = GetParam();
  const std::string text = WriteFormFile({{"form1", "Test.Control", {{"Key", c.value, 0}}, 0}});
  // The expected layout is a header, the control line with name and class, the entry indented by
  // two spaces, then end, each line ended by LF.
  EXPECT_EQ(text, "desklets-form 1\ncontrol form1 Test.Control\n  Key " + std::string(c.written) + "\nend\n");
  const auto read = ReadFormFile(text);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(read[0].entries.size(), 1u);
  EXPECT_EQ(read[0].entries[0].value, c.value);
  EXPECT_EQ(read[0].entries[0].line, 3);
}
INSTANTIATE_TEST_SUITE_P(Types, FormFileValues, ::testing::ValuesIn(kValues),
                         [](const auto& p) { return std::string(p.param.name); });

// An object, even the StdFont that a Font setting holds at design time, has no text form, and the
// writer raises kTypeMismatch.
TEST(FormFileText, ObjectsCannotBeSaved) {
  auto object = Variant::Object(std::make_shared<StdFont>(FontDesc{}));
  try {
    WriteFormFile({{"form1", "Test.Control", {{"Font", object, 0}}, 0}});
    FAIL() << "an object was written";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), platform::kTypeMismatch);
  }
}

TEST(FormFileText, CommentsBlankLinesAndCarriageReturnsAreAllowed) {
  const auto read =
      ReadFormFile("# saved by hand\r\n\r\ndesklets-form 1\r\ncontrol a X.Y\r\n  # none\r\n  K long 5\r\nend\r\n");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].line, 4);
  EXPECT_EQ(read[0].entries.at(0).value, Variant::Long(5));
}

// As editors on some systems write UTF-8; a mark anywhere else is no part of the format.
TEST(FormFileText, AByteOrderMarkAtTheStartIsSkipped) {
  // The mark is skipped only before the header. The same bytes at the start of the second line
  // make the whole file refused.
  const auto read = ReadFormFile(
      "\xEF\xBB\xBF"
      "desklets-form 1\ncontrol a X.Y\n  K long 5\nend\n");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].entries.at(0).value, Variant::Long(5));
  EXPECT_THROW(ReadFormFile("desklets-form 1\n\xEF\xBB\xBF"
                            "control a X.Y\nend\n"),
               FormFileError);
}

// line is 0 for a file with no line to blame.
struct MalformedCase {
  const char* name;
  const char* text;
  int line;
  const char* says;  // part of the message
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class FormFileMalformed : public ::testing::TestWithParam<MalformedCase> {};

const MalformedCase kMalformed[] = {
    {"Empty", "", 0, "empty"},
    {"NotAFormFile", "hello\n", 1, "not a form file"},
    {"LaterVersion", "desklets-form 2\n", 1, "version"},
    {"EntryOutsideControl", "desklets-form 1\nMax long 5\n", 2, "outside a control"},
    {"NoEnd", "desklets-form 1\ncontrol bar Gaugekit.Gaugelet\n  Max long 5\n", 2, "no \"end\""},
    {"EndWithoutControl", "desklets-form 1\nend\n", 2, "without a control"},
    {"ControlWithoutClass", "desklets-form 1\ncontrol bar\nend\n", 2, "needs a class"},
    {"ControlTwice", "desklets-form 1\ncontrol a X.Y\nend\ncontrol a X.Y\nend\n", 4, "twice"},
    {"KeyTwice", "desklets-form 1\ncontrol a X.Y\n K long 1\n K long 2\nend\n", 4, "twice"},
    {"UnknownType", "desklets-form 1\ncontrol a X.Y\n K currency 5\nend\n", 3, "unknown type"},
    {"NotANumber", "desklets-form 1\ncontrol a X.Y\n K long 5x\nend\n", 3, "not a whole number"},
    {"IntegerOverflow", "desklets-form 1\ncontrol a X.Y\n K integer 32768\nend\n", 3, "out of range"},
    {"LongOverflow", "desklets-form 1\ncontrol a X.Y\n K long 2147483648\nend\n", 3, "out of range"},
    {"SingleWithComma", "desklets-form 1\ncontrol a X.Y\n K single 10,5\nend\n", 3, "not a number"},
    {"BooleanYes", "desklets-form 1\ncontrol a X.Y\n K boolean yes\nend\n", 3, "true or false"},
    {"NoSuchDay", "desklets-form 1\ncontrol a X.Y\n K date 2023-02-29\nend\n", 3, "not a day"},
    {"DateInOtherOrder", "desklets-form 1\ncontrol a X.Y\n K date 06/09/2012\nend\n", 3, "not a date"},
    {"UnquotedString", "desklets-form 1\ncontrol a X.Y\n K string abc\nend\n", 3, "double quotes"},
    {"BadEscape", "desklets-form 1\ncontrol a X.Y\n K string \"a\\qb\"\nend\n", 3, "unknown escape"},
    {"ShortUnicodeEscape", "desklets-form 1\ncontrol a X.Y\n K string \"\\u12\"\nend\n", 3, "four hexadecimal"},
    {"InvalidUtf8", "desklets-form 1\ncontrol a X.Y\n K string \"\xC3\x28\"\nend\n", 3, "UTF-8"},
    {"BadBase64", "desklets-form 1\ncontrol a X.Y\n K bytes AA*=\nend\n", 3, "base64"},
    // Found by form_fuzz: decoded to no bytes, it saved as a file no load accepted.
    {"Base64OfLessThanAByte", "desklets-form 1\ncontrol a X.Y\n K bytes AAAA0\nend\n", 3, "base64"},
    {"MissingValue", "desklets-form 1\ncontrol a X.Y\n K long\nend\n", 3, "missing"},
};

// Every refusal must be a FormFileError with the expected line and a phrase of its message; a text
// that reads without throwing fails the case.
TEST_P(FormFileMalformed, RefusedNamingTheLine) {
  const auto& c = GetParam();
  try {
    ReadFormFile(c.text);
    FAIL() << "accepted";
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    // Only cases with a line check the prefix.
    if (c.line > 0) {
      // rfind from position 0 can match only at the start, so this is a starts-with test.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Faults, FormFileMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& p) { return std::string(p.param.name); });

// The fault: a refused token of a megabyte was quoted whole, and showing that message in the
// demo's log and warning box took 20 s and 1 GB. A quote is a short excerpt, with its length.
struct CostlyCase {
  const char* name;
  // Built on demand, so each megabyte text exists only while its own case runs, not for the whole
  // program.
  std::function<std::string()> text;
  int line;
  const char* says;  // part of the message, besides the excerpt
};
void PrintTo(const CostlyCase& c, std::ostream* os) { *os << c.name; }

class FormFileCostly : public ::testing::TestWithParam<CostlyCase> {};

constexpr std::size_t kToken = 1000000;  // the file stays within its limit of 1 MiB
const CostlyCase kCostly[] = {
    {"HugeNumber",
     [] { return "desklets-form 1\ncontrol a X.Y\n PBackColor long " + std::string(kToken, '9') + "\nend\n"; }, 3,
     "(1000000 bytes) is out of range"},
    {"HugeNotANumber", [] { return "desklets-form 1\ncontrol a X.Y\n K double 1" + std::string(kToken, 'x') + "\n"; },
     3, "(1000001 bytes) is not a number"},
    {"HugeType", [] { return "desklets-form 1\ncontrol a X.Y\n K " + std::string(kToken, 't') + " 5\n"; }, 3,
     "unknown type"},
    {"HugeControlNameTwice",
     [] {
       // Both controls share a name of half a million bytes, so the second is refused as a
       // duplicate while the file stays under the size limit.
       const std::string control = "control " + std::string(kToken / 2, 'c') + " X.Y\nend\n";
       return "desklets-form 1\n" + control + control;
     },
     4, "(500000 bytes) appears twice"},
    {"HugeVersion", [] { return "desklets-form " + std::string(kToken, '1') + "\n"; }, 1, "(1000000 bytes)"},
    {"NulInAToken", [] { return std::string("desklets-form 1\ncontrol a X.Y\n K long 5") + '\0' + "\x01x\nend\n"; }, 3,
     "\"5\\x00\\x01x\" is not a whole number"},
    // Lines that end in CR alone make the whole file one line.
    {"CarriageReturnsOnly",
     [] {
       std::string text = "desklets-form 1\rcontrol a X.Y\r";
       while (text.size() < kToken) text += "  K long 5\r";
       return text + "end\r";
     },
     1, "carriage return"},
};

TEST_P(FormFileCostly, ARefusalQuotesAShortExcerpt) {
  const auto& c = GetParam();
  try {
    ReadFormFile(c.text());
    FAIL() << "accepted";
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    // The 200-byte bound covers the whole message, excerpt and size included, however big the
    // refused token.
    EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
  }
}
INSTANTIATE_TEST_SUITE_P(Tokens, FormFileCostly, ::testing::ValuesIn(kCostly),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- limits ----

// A form of `controls` controls named c0, c1, ..., each holding `entry` under keys K0, K1, ...
// `entries` times.
std::string Form(std::size_t controls, std::size_t entries, const std::string& entry) {
  std::string text = "desklets-form 1\n";
  for (std::size_t c = 0; c < controls; ++c) {
    text += "control c" + std::to_string(c) + " X.Y\n";
    for (std::size_t k = 0; k < entries; ++k) text += "  K" + std::to_string(k) + " " + entry + "\n";
    text += "end\n";
  }
  return text;
}
// Wraps the text in quotes without escaping it, so callers pass only text that needs none or is
// already escaped.
std::string Quote(const std::string& inside) { return "string \"" + inside + "\""; }
// n bytes of 'z' as base64, about 4n/3 characters of text.
std::string Base64Bytes(std::size_t n) { return "bytes " + EncodeBase64(std::vector<std::uint8_t>(n, 'z')); }
// 1 MiB and more of comment lines after the header, 64 bytes a line.
std::string CommentedForm(std::size_t size) {
  // A 16-byte header, then comment lines of 64 bytes each ('#', 62 dashes, LF). substr cuts the
  // text to exactly size bytes, possibly mid-line.
  std::string text = "desklets-form 1\n";
  while (text.size() < size) text += "#" + std::string(62, '-') + "\n";
  return text.substr(0, size);
}

struct LimitCase {
  const char* name;
  std::function<std::string()> atLimit;  // read without complaint
  std::function<std::string()> beyond;   // refused
  int line;                              // of the refusal
  std::size_t limit;                     // named in the message
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FormFileLimits : public ::testing::TestWithParam<LimitCase> {};

// FileSize expects line kFormFileMaxSize / 64 + 1: after the 16-byte header and 64-byte lines,
// byte kFormFileMaxSize + 1 falls there when the limit is a multiple of 64, as 1 MiB is. Controls
// expects 2 * max + 2 and Entries max + 3, from Form's line counts. StringLengthOfEscapes writes
// six bytes per character.
const LimitCase kLimits[] = {
    {"FileSize", [] { return CommentedForm(kFormFileMaxSize); }, [] { return CommentedForm(kFormFileMaxSize + 1); },
     static_cast<int>(kFormFileMaxSize / 64) + 1, kFormFileMaxSize},
    {"StringLength", [] { return Form(1, 1, Quote(std::string(kFormFileMaxStringLength, 'x'))); },
     [] { return Form(1, 1, Quote(std::string(kFormFileMaxStringLength + 1, 'x'))); }, 3, kFormFileMaxStringLength},
    // Counted in characters, not in the bytes that write them.
    {"StringLengthOfEscapes", [] { return Form(1, 1, Quote(Repeat("\\u4E2D", kFormFileMaxStringLength))); },
     [] { return Form(1, 1, Quote(Repeat("\\u4E2D", kFormFileMaxStringLength + 1))); }, 3, kFormFileMaxStringLength},
    {"BytesLength", [] { return Form(1, 1, Base64Bytes(kFormFileMaxBytesLength)); },
     [] { return Form(1, 1, Base64Bytes(kFormFileMaxBytesLength + 1)); }, 3, kFormFileMaxBytesLength},
    {"Controls", [] { return Form(kFormFileMaxControls, 0, ""); }, [] { return Form(kFormFileMaxControls + 1, 0, ""); },
     static_cast<int>(2 * kFormFileMaxControls) + 2, kFormFileMaxControls},
    {"Entries", [] { return Form(1, kFormFileMaxEntries, "empty"); },
     [] { return Form(1, kFormFileMaxEntries + 1, "empty"); }, static_cast<int>(kFormFileMaxEntries) + 3,
     kFormFileMaxEntries},
};

// One case checks both sides of a limit. The text at the limit must read. The text one step beyond
// must be refused, naming its line, the word limit and the limit's number.
TEST_P(FormFileLimits, ReadUpToTheLimitAndRefusedBeyondItNamingLineAndLimit) {
  const auto& c = GetParam();
  EXPECT_NO_THROW(ReadFormFile(c.atLimit()));
  try {
    ReadFormFile(c.beyond());
    FAIL() << "accepted";
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::to_string(c.limit)), std::string::npos) << e.what();
  }
}
INSTANTIATE_TEST_SUITE_P(Limits, FormFileLimits, ::testing::ValuesIn(kLimits),
                         [](const auto& p) { return std::string(p.param.name); });

// What the reader would refuse is not written either.
TEST(FormFileText, AFormBeyondALimitIsNotWritten) {
  // One form per limit, each just past it. The last keeps every string within its own limit but
  // holds kFormFileMaxSize / kFormFileMaxStringLength + 1 of them, so their characters alone
  // exceed the file size limit.
  const std::vector<SavedControl> forms[] = {
      {{"a", "X.Y", {{"K", Variant::String(std::u16string(kFormFileMaxStringLength + 1, u'x')), 0}}, 0}},
      {{"a", "X.Y", {{"K", Variant::Bytes(std::vector<std::uint8_t>(kFormFileMaxBytesLength + 1)), 0}}, 0}},
      std::vector<SavedControl>(kFormFileMaxControls + 1, SavedControl{"a", "X.Y", {}, 0}),
      {{"a", "X.Y", std::vector<SavedEntry>(kFormFileMaxEntries + 1, SavedEntry{"K", Variant(), 0}), 0}},
      // Each string within its limit, the whole beyond the file's.
      {{"a", "X.Y",
        std::vector<SavedEntry>(kFormFileMaxSize / kFormFileMaxStringLength + 1,
                                SavedEntry{"K", Variant::String(std::u16string(kFormFileMaxStringLength, u'x')), 0}),
        0}},
  };
  for (const auto& form : forms) {
    // ADD_FAILURE, unlike FAIL, does not leave the test, so every form is tried even after one is
    // written.
    try {
      WriteFormFile(form);
      ADD_FAILURE() << "written";
    } catch (const platform::RuntimeError& e) {
      // Limits raise kInvalidCall, while an object raised kTypeMismatch.
      EXPECT_EQ(e.number(), platform::kInvalidCall);
      EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace host::testing
