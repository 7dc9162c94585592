#include "digest/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "digest/batch_operations.h"
#include "digest/digest_text.h"
#include "digest/tests/openssl_peer.h"
#include "platform/error.h"
#include "platform/tests/error_of.h"

namespace digest {

void PrintTo(BatchPath path, std::ostream* out) { *out << BatchPathName(path); }

namespace {

using digest_test::Digest;
using digest_test::OpenSslDigest;

Digest DigestOf(const std::array<Word, 4>& words) {
  Digest digest;
  for (int k = 0; k < 16; ++k) digest[k] = static_cast<std::uint8_t>(words[k / 4] >> (8 * (k % 4)));
  return digest;
}

// A batch of messages cut from one random buffer at random (so also unaligned) offsets.
struct Batch {
  std::vector<std::uint8_t> buffer;
  std::vector<std::span<const std::uint8_t>> messages;
};

Batch RandomBatch(const std::vector<std::size_t>& lengths, std::mt19937& random) {
  Batch batch;
  std::size_t total = 64;
  for (const std::size_t length : lengths) total += length;
  batch.buffer.resize(total);
  for (auto& b : batch.buffer) b = static_cast<std::uint8_t>(random());
  for (const std::size_t length : lengths) {
    const std::size_t start = std::uniform_int_distribution<std::size_t>(0, total - length)(random);
    batch.messages.push_back(std::span<const std::uint8_t>(batch.buffer).subspan(start, length));
  }
  return batch;
}

// Runs the batch on `path` and checks every result against the one-at-a-time engine and OpenSSL.
// A message longer than one AppendBytes takes must come back as error 6 with zero words.
void ExpectBatchRight(const Batch& batch, const InitialValues& words, BatchPath path) {
  std::vector<BatchDigest> results(batch.messages.size(), BatchDigest{{1, 2, 3, 4}, -1});
  DigestBatch(batch.messages, results, words, path);
  Engine engine(words);
  for (std::size_t i = 0; i < batch.messages.size(); ++i) {
    const auto message = batch.messages[i];
    SCOPED_TRACE("message " + std::to_string(i) + " of " + std::to_string(message.size()) + " bytes");
    if (message.size() > static_cast<std::size_t>(kMaxAppendCount)) {
      EXPECT_EQ(results[i].Error, platform::kOverflow);
      EXPECT_EQ(results[i].ChainWords, (std::array<Word, 4>{}));
      continue;
    }
    ASSERT_EQ(results[i].Error, 0);
    engine.StartDigest();
    engine.AppendBytes(static_cast<std::int32_t>(message.size()), message);
    engine.FinishDigest();
    EXPECT_EQ(results[i].ChainWords, engine.ChainWords());
    EXPECT_EQ(DigestOf(results[i].ChainWords), OpenSslDigest(message, words));
  }
}

// Every test runs on every path; a path this CPU lacks is skipped, not passed.
class BatchTest : public ::testing::TestWithParam<BatchPath> {
 protected:
  void SetUp() override {
    if (!BatchPathSupported(GetParam())) GTEST_SKIP() << BatchPathName(GetParam()) << " is not available on this CPU";
  }
  std::mt19937 random_{20261213};
};

TEST_P(BatchTest, MixedShortLengthsAgreeWithEngineAndOpenSsl) {
  const InitialValues randomWords = {0x01234567, 0xFFFFFFFF, 0x00000000, 0x80000000};
  for (const InitialValues& words : {kSealtextInitialValues, kRfc1321InitialValues, randomWords}) {
    // Batch sizes around the register widths (8, 16) and lane counts (16, 32), and well past them.
    for (const std::size_t size : {0, 1, 7, 15, 16, 17, 31, 32, 33, 100, 513}) {
      std::vector<std::size_t> lengths(size);
      for (auto& length : lengths) length = std::uniform_int_distribution<std::size_t>(0, 300)(random_);
      ExpectBatchRight(RandomBatch(lengths, random_), words, GetParam());
    }
  }
}

// Every padding case in neighbouring lanes: 55 bytes fit one block, 56 to 119 take two, and so on.
TEST_P(BatchTest, EveryLengthAroundTheBlockBoundaries) {
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 260; ++length) lengths.push_back(length);
  ExpectBatchRight(RandomBatch(lengths, random_), kSealtextInitialValues, GetParam());
  std::reverse(lengths.begin(), lengths.end());
  ExpectBatchRight(RandomBatch(lengths, random_), kSealtextInitialValues, GetParam());
}

// Long messages hold their lanes for hundreds of blocks while short ones come and go beside them;
// the ones over the limit fail alone, in the middle of the batch.
TEST_P(BatchTest, LongMessagesAndTooLongOnesAmongShortOnes) {
  std::vector<std::size_t> lengths = {8, 32767, 0, 32768, 16, 40000, 1000, 55, 64};
  for (int k = 0; k < 40; ++k) lengths.push_back(std::uniform_int_distribution<std::size_t>(0, 300)(random_));
  for (int k = 0; k < 6; ++k) lengths.push_back(std::uniform_int_distribution<std::size_t>(301, 32767)(random_));
  lengths.push_back(32769);
  for (int k = 0; k < 40; ++k) lengths.push_back(std::uniform_int_distribution<std::size_t>(0, 20)(random_));
  ExpectBatchRight(RandomBatch(lengths, random_), kSealtextInitialValues, GetParam());

  std::vector<std::size_t> onlyTooLong = {32768, 32768, 70000};
  ExpectBatchRight(RandomBatch(onlyTooLong, random_), kSealtextInitialValues, GetParam());
}

TEST_P(BatchTest, SameMessageTwiceAndSpansThatDiffer) {
  const std::uint8_t bytes[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
  const std::span<const std::uint8_t> messages[] = {bytes, bytes, std::span(bytes).first(4)};
  BatchDigest results[3];
  DigestBatch(messages, results, kSealtextInitialValues, GetParam());
  EXPECT_EQ(digest_test::UpperHex(DigestOf(results[0].ChainWords)), "9A8C499738971C6E25C1C5558288D28F");
  EXPECT_EQ(results[1].ChainWords, results[0].ChainWords);
  EXPECT_EQ(DigestOf(results[2].ChainWords), OpenSslDigest(digest_test::AsBytes("pass"), kSealtextInitialValues));

  EXPECT_EQ(platform::ErrorOf(
                [&] { DigestBatch(messages, std::span(results).first(2), kSealtextInitialValues, GetParam()); }),
            platform::kInvalidCall);
}

// 0 to 9 texts, so that each path's whole vectors (2 or 4 texts) and its tail are used; each text
// is checked against an independent byte-by-byte formatting, and nothing is written past them.
// Texts lie 32 characters apart; lines 33, each text followed by "\n".
TEST_P(BatchTest, DigestTextsAreEachResultsOwn) {
  struct Form {
    const char* name;
    std::size_t stride;
    void (*write)(std::span<const BatchDigest>, std::span<char>, BatchPath);
  };
  for (const Form& form :
       {Form{"texts", kDigestTextLength, WriteDigestTexts}, Form{"lines", kDigestLineLength, WriteDigestLines}}) {
    SCOPED_TRACE(form.name);
    for (std::size_t count = 0; count <= 9; ++count) {
      std::vector<BatchDigest> results(count);
      for (auto& result : results) {
        for (auto& word : result.ChainWords) word = static_cast<Word>(random_());
      }
      if (count > 0) results[count / 2].ChainWords = {0x0A0A0A0A, 0xFFFFFFFF, 0x00000000, 0x0F1E2D3C};
      std::vector<char> texts(form.stride * count + 1, '#');
      form.write(results, texts, GetParam());
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(
            std::string(texts.data() + form.stride * i, form.stride),
            digest_test::UpperHex(DigestOf(results[i].ChainWords)) + (form.stride > kDigestTextLength ? "\n" : ""))
            << "text " << i << " of " << count;
      }
      if (count > 0) {
        EXPECT_EQ(std::string(texts.data() + form.stride * (count / 2), kDigestTextLength),
                  "0A0A0A0AFFFFFFFF000000003C2D1E0F");
      }
      EXPECT_EQ(texts.back(), '#') << count << " texts";
    }
    std::vector<BatchDigest> two(2);
    std::vector<char> tooSmall(2 * form.stride - 1, '#');
    EXPECT_EQ(platform::ErrorOf([&] { form.write(two, tooSmall, GetParam()); }), platform::kInvalidCall);
    EXPECT_EQ(std::count(tooSmall.begin(), tooSmall.end(), '#'), static_cast<long>(tooSmall.size()));
  }
}

// A text is narrowed exactly when every unit is ASCII. Each unit of the table is put at the start,
// in the middle and at the end of ASCII texts of every length around the paths' widths (8, 16 and
// 32 units); a text lies alone in its allocation, so a read past it shows under AddressSanitizer.
TEST_P(BatchTest, NarrowAsciiTakesExactlyTheAsciiTexts) {
  const BatchPath path = ResolveBatchPath(GetParam());
  struct Unit {
    const char* name;
    char16_t unit;
    bool ascii;
  };
  const Unit units[] = {
      {"NUL", 0x00, true},
      {"DEL", 0x7F, true},
      {"first beyond ASCII", 0x80, false},
      {"zero low byte (U+0100)", 0x100, false},
      {"ASCII low byte (U+FF41)", 0xFF41, false},
      {"lone surrogate", 0xD800, false},
      {"CJK (U+4E2D)", 0x4E2D, false},
  };
  for (const std::size_t size : {1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47, 48, 63, 64, 65, 100}) {
    for (const Unit& unit : units) {
      for (const std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
        std::vector<char16_t> text(size);
        for (std::size_t k = 0; k < size; ++k) text[k] = static_cast<char16_t>(u'!' + k % 90);
        text[at] = unit.unit;
        std::vector<std::uint8_t> out(size + 1, 0xEE);
        const bool narrowed = NarrowAscii(std::u16string_view(text.data(), size), out.data(), path);
        EXPECT_EQ(narrowed, unit.ascii) << unit.name << " at " << at << " of " << size;
        if (narrowed) {
          EXPECT_TRUE(std::equal(text.begin(), text.end(), out.begin())) << unit.name << " at " << at << " of " << size;
        }
        EXPECT_EQ(out[size], 0xEE) << "written past the text: " << unit.name << " at " << at << " of " << size;
      }
    }
  }
  std::uint8_t untouched = 0xEE;
  EXPECT_TRUE(NarrowAscii(std::u16string_view(), &untouched, path));
  EXPECT_EQ(untouched, 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchTest,
                         ::testing::Values(BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512, BatchPath::Auto),
                         [](const auto& path) { return std::string(BatchPathName(path.param)); });

// What each value of the variable stands for; the process reads it once (below).
TEST(BatchPathTest, AutoTakesTheWidestPathOrTheEnvironmentsChoice) {
  const BatchPath widest = BatchPathSupported(BatchPath::Avx512) ? BatchPath::Avx512
                           : BatchPathSupported(BatchPath::Avx2) ? BatchPath::Avx2
                                                                 : BatchPath::Scalar;
  EXPECT_EQ(WidestBatchPath(), widest);
  EXPECT_EQ(BatchPathNamed(nullptr), BatchPath::Auto);
  EXPECT_EQ(BatchPathNamed(""), BatchPath::Auto);
  for (const BatchPath path : {BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512}) {
    const std::string name(BatchPathName(path));
    SCOPED_TRACE(name);
    if (BatchPathSupported(path)) {
      EXPECT_EQ(BatchPathNamed(name.c_str()), path);
      EXPECT_EQ(BatchOperationsFor(path).path, path);
    } else {
      EXPECT_EQ(platform::ErrorOf([&] { BatchPathNamed(name.c_str()); }), platform::kInvalidCall);
      EXPECT_EQ(platform::ErrorOf([&] { ResolveBatchPath(path); }), platform::kInvalidCall);
      EXPECT_EQ(platform::ErrorOf([&] { BatchOperationsFor(path); }), platform::kInvalidCall);
    }
  }
  for (const char* unknown : {"avx1024", "auto", "AVX2", "scalar "}) {
    EXPECT_EQ(platform::ErrorOf([&] { BatchPathNamed(unknown); }), platform::kInvalidCall) << unknown;
  }
}

// A process of its own for each value (a death test's child runs this test alone), so that the
// variable is set before its first use: Auto follows it and keeps what it read, a variable changed
// later has no effect, and a value that names no path here refuses every call that takes Auto
// while an explicit path still runs.
TEST(BatchPathTest, TheVariableIsReadOnceAtTheFirstUseOfAuto) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::span<const std::uint8_t> messages[1];
  BatchDigest results[1];
  for (const BatchPath path : {BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512}) {
    if (!BatchPathSupported(path)) continue;
    const std::string name(BatchPathName(path));
    const BatchPath other = path == BatchPath::Scalar ? WidestBatchPath() : BatchPath::Scalar;
    EXPECT_EXIT(
        {
          setenv("DESKLETS_DIGEST_PATH", name.c_str(), 1);
          const bool followed = ResolveBatchPath() == path && BatchOperationsFor(BatchPath::Auto).path == path;
          setenv("DESKLETS_DIGEST_PATH", std::string(BatchPathName(other)).c_str(), 1);
          const bool kept = ResolveBatchPath() == path;
          DigestBatch(messages, results);
          std::exit(followed && kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << name;
  }
  EXPECT_EXIT(
      {
        setenv("DESKLETS_DIGEST_PATH", "avx1024", 1);
        const bool refused = platform::ErrorOf([] { ResolveBatchPath(); }) == platform::kInvalidCall &&
                             platform::ErrorOf([&] { DigestBatch(messages, results); }) == platform::kInvalidCall;
        setenv("DESKLETS_DIGEST_PATH", "scalar", 1);
        const bool stillRefused = platform::ErrorOf([] { ResolveBatchPath(); }) == platform::kInvalidCall;
        DigestBatch(messages, results, kSealtextInitialValues, BatchPath::Scalar);
        std::exit(refused && stillRefused && results[0].Error == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(BatchPathTest, ScalarAndAutoAreAlwaysThere) {
  EXPECT_TRUE(BatchPathSupported(BatchPath::Scalar));
  EXPECT_TRUE(BatchPathSupported(BatchPath::Auto));
}

}  // namespace
}  // namespace digest
