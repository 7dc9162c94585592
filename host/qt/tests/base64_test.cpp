// Our base64 against Qt's, which form files were read and written with before: the same text
// for any bytes, and the same verdict and bytes for any text.
#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/base64.h"

namespace host::qt::testing {
namespace {

// What the form reader made of a text: Qt's strict decoding, and a lone last character (less
// than a byte, which Qt decodes to nothing) refused.
std::optional<std::vector<std::uint8_t>> AsQtRead(const std::string& text) {
  if (text.size() % 4 == 1) return std::nullopt;
  const auto decoded =
      QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::vector<std::uint8_t>(decoded.decoded.begin(), decoded.decoded.end());
}

// Every text of up to eight characters from letters of value 0 and 51, the pad and a stranger.
TEST(Base64AgainstQt, EveryShortTextReadsTheSame) {
  constexpr std::string_view kLetters = "Az=*";
  std::string text;
  std::size_t compared = 0;
  const auto each = [&](const auto& self, std::size_t length) -> void {
    if (::testing::Test::HasFatalFailure()) return;  // one mismatch is enough to show
    ASSERT_EQ(DecodeBase64(text), AsQtRead(text)) << '"' << text << '"';
    ++compared;
    if (length == 8) return;
    for (const char c : kLetters) {
      text.push_back(c);
      self(self, length + 1);
      text.pop_back();
    }
  };
  each(each, 0);
  EXPECT_EQ(compared, 87381u);  // 4^0 + ... + 4^8
}

TEST(Base64AgainstQt, RandomBytesWriteTheSameText) {
  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> byte(0, 255), size(0, 100);
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size(random)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    ASSERT_EQ(EncodeBase64(bytes), raw.toBase64().toStdString());
  }
}

}  // namespace
}  // namespace host::qt::testing
