// Base64 as form files write bytes: RFC 4648's test vectors both ways, and what the reader refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base64.h"
#include "host/form_file.h"

namespace host::testing {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct VectorCase {
  const char* name;
  const char* bytes;
  const char* base64;
};
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class Base64Vectors : public ::testing::TestWithParam<VectorCase> {};

// RFC 4648, section 10.
const VectorCase kVectors[] = {
    {"Empty", "", ""},
    {"OneByte", "f", "Zg=="},
    {"TwoBytes", "fo", "Zm8="},
    {"ThreeBytes", "foo", "Zm9v"},
    {"FourBytes", "foob", "Zm9vYg=="},
    {"FiveBytes", "fooba", "Zm9vYmE="},
    {"SixBytes", "foobar", "Zm9vYmFy"},
};

TEST_P(Base64Vectors, EncodeAndDecodeAsTheRfcSays) {
  const VectorCase& c = GetParam();
  EXPECT_EQ(EncodeBase64(Bytes(c.bytes)), c.base64);
  EXPECT_EQ(DecodeBase64(c.base64), Bytes(c.bytes));
}
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors, ::testing::ValuesIn(kVectors),
                         [](const auto& p) { return std::string(p.param.name); });

// Every byte value in every place of a group, and the last group of each length.
TEST(Base64, EveryByteValueGoesThereAndBack) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256 * 3; ++i) all.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
  for (std::size_t size : {all.size(), all.size() - 1, all.size() - 2}) {
    const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(size));
    const std::string text = EncodeBase64(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(DecodeBase64(text), bytes) << size;
  }
  EXPECT_EQ(EncodeBase64(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");  // the last two letters
}

// The largest bytes value a form file holds.
TEST(Base64, TheLimitOfAFormFileGoesThereAndBack) {
  const std::vector<std::uint8_t> bytes(kFormFileMaxBytesLength, 0xA5);
  const std::string text = EncodeBase64(bytes);
  EXPECT_EQ(text.size(), (kFormFileMaxBytesLength + 2) / 3 * 4);
  EXPECT_EQ(DecodeBase64(text), bytes);
}

struct DecodeCase {
  const char* name;
  std::string_view text;
  std::optional<std::vector<std::uint8_t>> bytes;  // nothing: refused
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

const DecodeCase kDecode[] = {
    // Accepted, as form files have always been read.
    {"PaddingLeftOutOfTwo", "AAE", std::vector<std::uint8_t>{0, 1}},
    {"PaddingLeftOutOfOne", "AQ", std::vector<std::uint8_t>{1}},
    {"LeftOverBitsDropped", "AR==", std::vector<std::uint8_t>{1}},
    {"LeftOverBitsOfTwoBytesDropped", "AAF=", std::vector<std::uint8_t>{0, 1}},
    // Padding that is there is whole, at the end of whole groups.
    {"PaddingAlone", "====", std::nullopt},
    {"ThreePads", "A===", std::nullopt},
    {"PaddingInTheMiddle", "AA==AAAA", std::nullopt},
    {"PaddingBeforeALetter", "AA=A", std::nullopt},
    {"PaddingOfAShortGroup", "AA=", std::nullopt},
    {"PaddingBeyondTheGroup", "AAAA==", std::nullopt},
    {"OnePadTooMany", "AAA==", std::nullopt},
    // A lone character holds six bits, less than a byte.
    {"LoneCharacter", "A", std::nullopt},
    {"LoneCharacterAfterAGroup", "AAAA0", std::nullopt},
    // Only the alphabet.
    {"Asterisk", "AA*=", std::nullopt},
    {"UrlAlphabetMinus", "-A==", std::nullopt},
    {"UrlAlphabetUnderscore", "_A==", std::nullopt},
    {"Blank", "AA AA", std::nullopt},
    {"LineBreak", "AAAA\nAAAA", std::nullopt},
    {"Nul", std::string_view("AA\0A", 4), std::nullopt},
    {"HighByte", "AA\xC3\xA9", std::nullopt},
};

TEST_P(Base64Decode, AcceptsWhatFormFilesAlwaysReadAndRefusesTheRest) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeBase64(c.text), c.bytes);
}
INSTANTIATE_TEST_SUITE_P(Texts, Base64Decode, ::testing::ValuesIn(kDecode),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace host::testing
