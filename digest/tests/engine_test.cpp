/*
 * Tests a digest engine whose four initial chain words can be chosen. Its output is checked
 * against the RFC 1321 vectors and against `OpenSslDigest`, which takes the same initial words. A
 * computation is `StartDigest`, then any number of `AppendBytes` calls, then `FinishDigest`, after
 * which `ChainWords` holds the digest. Each `AppendBytes` call gives an explicit count, which is
 * checked against its span and against `kMaxAppendCount`. `SaveState` and `RestoreState` let tests
 * place byte totals near their limits without hashing that many bytes. The helpers
 * `WordFromUnsigned`, `RotateLeft` and `BytesToWords` are tested for their rounding, shift-count
 * and bounds rules, with errors observed through `platform::ErrorOf`.
 */
#include "digest/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "digest/tests/openssl_peer.h"
#include "platform/error.h"
#include "platform/tests/error_of.h"

namespace digest {
namespace {

using digest_test::AsBytes;
using digest_test::Digest;
using digest_test::OpenSslDigest;

// Written out here rather than taken from the header, so that a change to either is caught.
constexpr std::array<std::uint32_t, 4> kRfc1321Words = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
// The words a default-constructed `Engine` starts from;
// `OurInitialValuesFollowTheirDocumentedDerivation` ties them both to `kSealtextInitialValues` and
// to their square-root derivation.
constexpr std::array<std::uint32_t, 4> kOurWords = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A};

// Reads the digest out of the chain words, low byte first: byte k is bits 8*(k%4) upward of word
// k/4. For example, a first word of 0x67452301 gives bytes 01 23 45 67.
Digest DigestOf(const Engine& engine) {
  Digest digest;
  for (int k = 0; k < 16; ++k) digest[k] = static_cast<std::uint8_t>(engine.ChainWords()[k / 4] >> (8 * (k % 4)));
  return digest;
}

// The RFC rows are written in lower case while `UpperHex` gives upper case, so the text is lowered
// before comparing.
std::string LowerHex(const Digest& digest) {
  std::string hex = digest_test::UpperHex(digest);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  return hex;
}

// Appends in pieces whose sizes are drawn from `random`; every size from 0 up is possible.
void AppendInRandomPieces(Engine& engine, std::span<const std::uint8_t> bytes, std::mt19937& random) {
  // `done` counts the bytes already taken; each pass takes a piece starting there, so every input
  // byte is appended exactly once and in order.
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A piece is capped at `kMaxAppendCount`, since any larger count fails with `kOverflow`.
    const std::size_t left = std::min<std::size_t>(bytes.size() - done, kMaxAppendCount);
    // A draw of 0 appends nothing, so empty calls also fall between real ones.
    std::size_t piece = std::uniform_int_distribution<std::size_t>(0, left)(random);
    if (random() % 4 == 0) piece = std::min<std::size_t>(piece, 3);  // many tiny pieces too
    // The span runs to the end of the input and is longer than `piece`; only the first `piece`
    // bytes may be taken.
    engine.AppendBytes(static_cast<std::int32_t>(piece), bytes.subspan(done, piece));
    done += piece;
  }
}

// RFC 1321, appendix A.5, run whole, split at every point, byte by byte and from an odd address.
TEST(EngineTest, Rfc1321TestSuiteWithRfc1321InitialValues) {
  // One RFC test input with its expected digest in lower-case hex.
  struct Row {
    std::string input;
    std::string digest;
  };
  const Row rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // A single engine serves every row and every way of appending, so each `StartDigest` must drop
  // all of the previous computation.
  Engine engine(kRfc1321Words);
  for (const Row& row : rows) {
    SCOPED_TRACE("input \"" + row.input + "\"");
    const auto bytes = AsBytes(row.input);
    const auto count = static_cast<std::int32_t>(bytes.size());

    engine.StartDigest();
    engine.AppendBytes(count, bytes);
    engine.FinishDigest();
    EXPECT_EQ(LowerHex(DigestOf(engine)), row.digest) << "whole";

    // `split` runs from 0 to `count` inclusive, so the first call and then the last call are empty
    // ones.
    for (std::int32_t split = 0; split <= count; ++split) {
      engine.StartDigest();
      engine.AppendBytes(split, bytes);
      engine.AppendBytes(count - split, bytes.subspan(split));
      engine.FinishDigest();
      EXPECT_EQ(LowerHex(DigestOf(engine)), row.digest) << "split at " << split;
    }

    engine.StartDigest();
    // Each call passes the rest of the input but a count of 1, so exactly one byte is taken.
    for (std::int32_t i = 0; i < count; ++i) engine.AppendBytes(1, bytes.subspan(i));
    engine.FinishDigest();
    EXPECT_EQ(LowerHex(DigestOf(engine)), row.digest) << "byte by byte";

    // The copy starts one byte into the vector, so the span handed over begins one byte past the
    // vector's start; reading words must not depend on alignment.
    std::vector<std::uint8_t> unaligned(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), unaligned.begin() + 1);
    engine.StartDigest();
    engine.AppendBytes(count, std::span(unaligned).subspan(1));
    engine.FinishDigest();
    EXPECT_EQ(LowerHex(DigestOf(engine)), row.digest) << "unaligned";
  }
}

// Every length 0..300 and random lengths up to 100 KiB, in random pieces, from both starting points.
TEST(EngineTest, AgreesWithOpenSslOnRandomInputsInRandomPieces) {
  // A fixed seed makes every drawn length, byte and piece size the same on each run.
  std::mt19937 random(20240611);
  std::vector<std::size_t> lengths;
  // Lengths 0 to 300 cover every padding case across the first five blocks. They are followed by
  // 40 random lengths and the 100 KiB maximum.
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (int k = 0; k < 40; ++k) lengths.push_back(std::uniform_int_distribution<std::size_t>(301, 100 * 1024)(random));
  lengths.push_back(100 * 1024);

  for (const auto& words : {kRfc1321Words, kOurWords}) {
    Engine engine(words);
    for (const std::size_t length : lengths) {
      std::vector<std::uint8_t> bytes(length);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      engine.StartDigest();
      AppendInRandomPieces(engine, bytes, random);
      engine.FinishDigest();
      // `ASSERT` stops at the first mismatch, so one failure does not flood the output over
      // hundreds of lengths.
      ASSERT_EQ(DigestOf(engine), OpenSslDigest(bytes, words))
          << "length " << length << ", initial word A " << std::hex << words[0];
    }
  }
}

// The default constructor must use `kOurWords`. The `EXPECT_NE` shows that the two word sets give
// different digests, the empty text included.
TEST(EngineTest, DefaultsToOurInitialValues) {
  Engine ours;
  Engine rfc(kRfc1321Words);
  for (const std::string text : {"", "password", "The quick brown fox jumps over the lazy dog"}) {
    ours.StartDigest();
    ours.AppendBytes(static_cast<std::int32_t>(text.size()), AsBytes(text));
    ours.FinishDigest();
    EXPECT_EQ(DigestOf(ours), OpenSslDigest(AsBytes(text), kOurWords)) << text;
    rfc.StartDigest();
    rfc.AppendBytes(static_cast<std::int32_t>(text.size()), AsBytes(text));
    rfc.FinishDigest();
    EXPECT_NE(DigestOf(ours), DigestOf(rfc)) << text;
  }
}

// They are documented as the first 32 bits of the fractional parts of the square roots of 2, 3, 5, 7.
TEST(EngineTest, OurInitialValuesFollowTheirDocumentedDerivation) {
  // Worked for the first prime: √2 = 1.41421356..., its fraction times 2^32 is about
  // 1779033703.95, and the floor, 1779033703, is 0x6A09E667.
  const double primes[] = {2, 3, 5, 7};
  for (int k = 0; k < 4; ++k) {
    const long double root = std::sqrt(static_cast<long double>(primes[k]));
    const auto expected = static_cast<std::uint32_t>(std::floor((root - std::floor(root)) * 4294967296.0L));
    EXPECT_EQ(kSealtextInitialValues[k], expected) << "word " << k;
    EXPECT_EQ(kSealtextInitialValues[k], kOurWords[k]) << "word " << k;
  }
}

// After FinishDigest the total counts padding and length; it shows how many blocks were compressed.
TEST(EngineTest, PaddingBoundaries) {
  struct Row {
    std::int32_t length;
    std::int32_t totalAfterFinish;
  };
  // Total after finishing is a whole number of 64-byte blocks that holds the data, one 0x80 byte
  // and the 8-byte length. So 55 + 9 = 64 fits in one block, while 56 + 9 = 65 needs two (128).
  // Likewise 119 + 9 = 128 fits in two, and 120 needs three (192).
  const Row rows[] = {{0, 64}, {55, 64}, {56, 128}, {63, 128}, {64, 128}, {119, 128}, {120, 192}};
  Engine engine(kRfc1321Words);
  for (const Row& row : rows) {
    const std::vector<std::uint8_t> bytes(row.length, 0xA5);
    engine.StartDigest();
    engine.AppendBytes(row.length, bytes);
    engine.FinishDigest();
    // The total includes the padding: length 64 ends at 128, showing that a full data block is
    // followed by a whole padding block.
    EXPECT_EQ(engine.ByteTotal(), row.totalAfterFinish) << "length " << row.length;
    EXPECT_EQ(DigestOf(engine), OpenSslDigest(bytes, kRfc1321Words)) << "length " << row.length;

    // The last block ends in the 64-bit bit count, whose upper four bytes are zero.
    const std::uint32_t bits = static_cast<std::uint32_t>(row.length) * 8;
    const std::array<std::uint8_t, 8> lengthField = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), 0, 0, 0, 0, 0, 0};
    // `BlockBuffer` still holds the last block compressed, so its bytes 56 to 63 are the length
    // field.
    EXPECT_TRUE(std::equal(lengthField.begin(), lengthField.end(), engine.BlockBuffer().begin() + 56))
        << "length " << row.length;
  }
}

TEST(EngineTest, StartDigestBeginsAfreshAfterAnyEarlierComputation) {
  const std::vector<std::uint8_t> first(100, 1);
  const std::vector<std::uint8_t> second(30, 2);
  Engine engine;
  engine.StartDigest();
  engine.AppendBytes(100, first);
  engine.FinishDigest();

  engine.StartDigest();
  engine.AppendBytes(30, second);
  engine.FinishDigest();
  EXPECT_EQ(DigestOf(engine), OpenSslDigest(second, kOurWords)) << "after a finished computation";

  // This time 100 bytes leave 36 waiting in the buffer, and the following overflow may leave the
  // engine in any state. The next `StartDigest` must clear both.
  engine.StartDigest();
  engine.AppendBytes(100, first);  // left unfinished, bytes waiting in the buffer
  const std::vector<std::uint8_t> tooMany(kMaxAppendCount + 1);
  EXPECT_EQ(platform::ErrorOf([&] { engine.AppendBytes(kMaxAppendCount + 1, tooMany); }), platform::kOverflow);
  engine.StartDigest();
  engine.AppendBytes(30, second);
  engine.FinishDigest();
  EXPECT_EQ(DigestOf(engine), OpenSslDigest(second, kOurWords)) << "after a failed computation";
}

TEST(EngineTest, AppendBytesErrors) {
  // Every byte is 0x5A, so a successful row's digest is that of 3 + count bytes of 0x5A.
  const std::vector<std::uint8_t> big(kMaxAppendCount + 1, 0x5A);
  struct Row {
    const char* name;
    std::int32_t count;
    std::span<const std::uint8_t> bytes;
    std::int32_t error;
  };
  // Among the rows, a count of 1 << 30 also exceeds the span, yet the expected error is
  // `kOverflow`, so the count limit is judged before the span's bounds. A negative count gives
  // `kInvalidCall` even with a long span.
  const Row rows[] = {
      {"32,767 bytes is the most one call takes", kMaxAppendCount, std::span(big).first(kMaxAppendCount), 0},
      {"32,768 bytes overflow", kMaxAppendCount + 1, big, platform::kOverflow},
      {"far more than 32,767 bytes", 1 << 30, big, platform::kOverflow},
      {"count beyond the array", 10, std::span(big).first(9), platform::kSubscriptOutOfRange},
      {"count beyond an empty array", 1, {}, platform::kSubscriptOutOfRange},
      {"count equal to the array", 9, std::span(big).first(9), 0},
      {"zero bytes of an empty array", 0, {}, 0},
      {"negative count", -1, big, platform::kInvalidCall},
  };
  for (const Row& row : rows) {
    Engine engine;
    engine.StartDigest();
    // The three bytes appended first leave the buffer mid-block before the call under test.
    engine.AppendBytes(3, big);
    EXPECT_EQ(platform::ErrorOf([&] { engine.AppendBytes(row.count, row.bytes); }), row.error) << row.name;
    if (row.error == 0) {
      engine.FinishDigest();
      // Matching this digest shows the call took exactly `count` bytes, no more and no fewer.
      const std::vector<std::uint8_t> all(3 + static_cast<std::size_t>(row.count), 0x5A);
      EXPECT_EQ(DigestOf(engine), OpenSslDigest(all, kOurWords)) << row.name;
    }
  }
}

// Totals near the limits are reached by restoring a saved computation; OpenSSL finishes the same
// state independently.
TEST(EngineTest, ByteTotalLimits) {
  // Random chain words and buffer bytes stand in for a computation already under way.
  // `RestoreState` installs them with whatever total each case sets.
  std::mt19937 random(3);
  Engine::State state;
  for (auto& w : state.ChainWords) w = static_cast<Word>(random());
  for (auto& b : state.BlockBuffer) b = static_cast<std::uint8_t>(random());
  const std::vector<std::uint8_t> bytes(8, 0x77);
  Engine engine;

  // 268,435,455 bytes: the largest total whose bit count fits; 268,435,455 mod 64 is 63.
  state.ByteTotal = kMaxFinishByteTotal;
  engine.RestoreState(state);
  engine.FinishDigest();
  EXPECT_EQ(DigestOf(engine), digest_test::OpenSslFinishFrom(state.ChainWords, kMaxFinishByteTotal, state.BlockBuffer));

  // One byte over the finishing limit must be refused before any padding, so total and chain words
  // stay exactly as restored.
  state.ByteTotal = kMaxFinishByteTotal + 1;
  engine.RestoreState(state);
  EXPECT_EQ(platform::ErrorOf([&] { engine.FinishDigest(); }), platform::kOverflow) << "268,435,456 bytes";
  EXPECT_EQ(engine.ByteTotal(), state.ByteTotal) << "no padding appended";
  EXPECT_EQ(engine.ChainWords(), state.ChainWords) << "no block compressed";

  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // From `kMax` - 1, appending 2 bytes would pass the `int32` maximum. The failed call must change
  // neither the total, nor the buffer, nor the chain words.
  state.ByteTotal = kMax - 1;
  engine.RestoreState(state);
  EXPECT_EQ(platform::ErrorOf([&] { engine.AppendBytes(2, bytes); }), platform::kOverflow) << "one byte beyond";
  EXPECT_EQ(engine.ByteTotal(), state.ByteTotal) << "total unchanged";
  EXPECT_EQ(engine.BlockBuffer(), state.BlockBuffer) << "nothing copied";
  EXPECT_EQ(engine.ChainWords(), state.ChainWords) << "nothing compressed";
  // Reaching exactly `kMax` is allowed for appending, but `kMax` is above `kMaxFinishByteTotal`,
  // so finishing fails.
  engine.AppendBytes(1, bytes);
  EXPECT_EQ(engine.ByteTotal(), kMax) << "up to the limit itself";
  EXPECT_EQ(platform::ErrorOf([&] { engine.FinishDigest(); }), platform::kOverflow) << "too long to finish";

  // `RestoreState` refuses a negative total with `kInvalidCall`.
  state.ByteTotal = -64;
  EXPECT_EQ(platform::ErrorOf([&] { engine.RestoreState(state); }), platform::kInvalidCall) << "negative total";
}

// A computation saved halfway and carried on in another engine ends as if never interrupted.
TEST(EngineTest, SavedComputationCarriesOn) {
  std::vector<std::uint8_t> bytes(1000);
  // `iota` on `uint8_t` wraps, so the bytes run 0..255 repeatedly.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  Engine first;
  first.StartDigest();
  // 301 bytes are four whole blocks (256) plus 45 waiting, so the saved state includes a
  // part-filled buffer.
  first.AppendBytes(301, bytes);
  // `RestoreState` replaces the chain words, so the RFC words given here are never used.
  Engine second(kRfc1321Words);  // the initial values play no part once the state is restored
  second.RestoreState(first.SaveState());
  second.AppendBytes(699, std::span(bytes).subspan(301));
  second.FinishDigest();
  EXPECT_EQ(DigestOf(second), OpenSslDigest(bytes, kOurWords));
}

// Whole blocks of one call are compressed straight from the caller's bytes; the buffer must still
// end as if every block had been copied through it: the waiting bytes, then the rest of the last
// whole block.
TEST(EngineTest, BlockBufferEndsAsIfEveryBlockPassedThroughIt) {
  std::vector<std::uint8_t> bytes(300);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  struct Row {
    std::int32_t first;   // appended before
    std::int32_t second;  // then in one call
  };
  // Worked for 10 then 250: 54 bytes complete the waiting block, and 192 go as three whole blocks
  // straight from the caller. The last 4 then wait, so buffer bytes 0 to 3 are new and bytes 4 to
  // 63 are the tail of the last whole block. 20 then 30 completes no block at all.
  for (const Row row : {Row{0, 200}, Row{10, 250}, Row{63, 2}, Row{5, 59}, Row{0, 64}, Row{20, 30}}) {
    SCOPED_TRACE(std::to_string(row.first) + " then " + std::to_string(row.second));
    Engine engine;
    engine.StartDigest();
    engine.AppendBytes(row.first, bytes);
    engine.AppendBytes(row.second, std::span(bytes).subspan(static_cast<std::size_t>(row.first)));
    // One byte at a time, every block passes through the buffer.
    Engine byteByByte;
    byteByByte.StartDigest();
    for (std::int32_t k = 0; k < row.first + row.second; ++k)
      byteByByte.AppendBytes(1, std::span(bytes).subspan(static_cast<std::size_t>(k)));
    EXPECT_EQ(engine.BlockBuffer(), byteByByte.BlockBuffer());
    EXPECT_EQ(engine.ChainWords(), byteByByte.ChainWords());
  }
}

// Values above 2147483647 have 2^32 subtracted and are then rounded half-to-even into the signed
// range. For example, 2147483647.25 becomes -2147483648.75, which rounds to -2147483649, outside
// the range. 4294967295.5 becomes -0.5, which rounds to 0. Negative inputs, even -0.25, fail
// before any rounding.
TEST(EngineTest, WordFromUnsigned) {
  struct Row {
    const char* name;
    double value;
    Word word;
    std::int32_t error;
  };
  const Row rows[] = {
      {"zero", 0, 0, 0},
      {"largest positive signed", 2147483647.0, 0x7FFFFFFF, 0},
      {"smallest folded", 2147483648.0, 0x80000000, 0},
      {"largest", 4294967295.0, 0xFFFFFFFF, 0},
      {"half rounds to even, down", 2.5, 2, 0},
      {"half rounds to even, up", 3.5, 4, 0},
      {"negative", -1, 0, platform::kOverflow},
      {"tiny negative", -0.25, 0, platform::kOverflow},
      {"2^32", 4294967296.0, 0, platform::kOverflow},
      {"not a number", std::nan(""), 0, platform::kOverflow},
      {"infinity", std::numeric_limits<double>::infinity(), 0, platform::kOverflow},
      // Above 2147483647 the value is folded first, then rounded as a signed 32-bit conversion.
      {"folded fraction rounding below the signed range", 2147483647.25, 0, platform::kOverflow},
      {"folded fraction rounding to the smallest signed", 2147483647.75, 0x80000000, 0},
      {"folded fraction", 2147483648.75, 0x80000001, 0},
      {"folded half below 2^32 rounds to zero", 4294967295.5, 0, 0},
      {"unfolded half rounds to even", 2147483646.5, 0x7FFFFFFE, 0},
  };
  for (const Row& row : rows) {
    Word word = 0;
    EXPECT_EQ(platform::ErrorOf([&] { word = WordFromUnsigned(row.value); }), row.error) << row.name;
    if (row.error == 0) {
      EXPECT_EQ(word, row.word) << row.name;
    }
  }
}

// The shift count is taken as `bits % 32` with C++'s sign rule. So 33 gives 1, while -1 and -33
// give -1, a remainder below zero, which leaves the value unchanged. -32 gives 0 and is also
// unchanged.
TEST(EngineTest, RotateLeft) {
  struct Row {
    const char* name;
    Word value;
    std::int32_t bits;
    Word result;
  };
  const Row rows[] = {
      {"by 1 carries bit 31 into bit 0", 0x80000001, 1, 0x00000003},
      {"by 7", 0x12345678, 7, 0x1A2B3C09},
      {"by 31", 0x00000001, 31, 0x80000000},
      {"by 0 unchanged", 0xDEADBEEF, 0, 0xDEADBEEF},
      {"by 32 unchanged", 0xDEADBEEF, 32, 0xDEADBEEF},
      {"by 33 is by 1", 0x80000001, 33, 0x00000003},
      // A remainder below zero means no single-bit shifts at all.
      {"by -1 unchanged", 0x80000001, -1, 0x80000001},
      {"by -33 unchanged", 0x80000001, -33, 0x80000001},
      {"by -32 unchanged", 0x80000001, -32, 0x80000001},
  };
  for (const Row& row : rows) EXPECT_EQ(RotateLeft(row.value, row.bits), row.result) << row.name;
}

// Bytes pack little-endian: 01 02 03 04 becomes 0x04030201. A count of 12 needs three words and 12
// bytes, and two words and eight bytes are given, so it is out of range.
TEST(EngineTest, BytesToWordsPacksLittleEndianAndChecksBounds) {
  const std::array<std::uint8_t, 8> bytes = {0x01, 0x02, 0x03, 0x04, 0xF0, 0xE0, 0xD0, 0xC0};
  std::array<Word, 2> words{};
  BytesToWords(8, words, bytes);
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(words[1], 0xC0D0E0F0u);
  EXPECT_EQ(platform::ErrorOf([&] { BytesToWords(12, words, bytes); }), platform::kSubscriptOutOfRange)
      << "words and bytes short";
  std::array<Word, 1> oneWord{};
  EXPECT_EQ(platform::ErrorOf([&] { BytesToWords(8, oneWord, bytes); }), platform::kSubscriptOutOfRange)
      << "words short";
  // A count that is not a multiple of 4 still reads the whole last word.
  EXPECT_EQ(platform::ErrorOf([&] { BytesToWords(5, words, std::span(bytes).first(5)); }),
            platform::kSubscriptOutOfRange);
}

}  // namespace
}  // namespace digest
