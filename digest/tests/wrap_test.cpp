#include "digest/wrap.h"

#include <argon2.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "digest/tests/hex.h"
#include "digest/tests/thread_limit.h"
#include "platform/tests/error_of.h"

namespace digest {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using digest_test::Hex;

// libargon2's own test vector for Argon2id version 19 (its src/test.c): t=2, m=2^16, p=1,
// "password", "somesalt", and its PHC string "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$CTFh...".
TEST(Argon2idTest, GivesLibargon2sPublishedVector) {
  std::array<std::uint8_t, 32> hash;
  Argon2idHash(Bytes("password"), Bytes("somesalt"), {65536, 2, 1}, hash);
  EXPECT_EQ(Hex(hash), "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
  // The same hash in our base64, as the vector's PHC string writes it.
  WrappedDigest wrapped;
  wrapped.parameters = {65536, 2, 1};
  wrapped.hash = hash;
  const std::string text = WrappedText(wrapped);
  EXPECT_EQ(text.substr(text.rfind('$') + 1), "CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc");
}

TEST(WrappedTextTest, ParsesBackWhatItWrites) {
  std::array<std::uint8_t, kWrapSaltSize> salt;
  for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(0xF0 + i);
  const DigestBytes digest = *ParseDigestText("9A8C499738971C6E25C1C5558288D28F");
  const WrappedDigest wrapped = WrapDigestWithSalt(digest, {32, 3, 2}, salt);
  const std::string text = WrappedText(wrapped);
  EXPECT_TRUE(text.starts_with("$sealtext-argon2id$v=19$m=32,t=3,p=2$8PHy8/T19vf4+fr7/P3+/w$")) << text;
  const auto parsed = ParseWrapped(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->salt, salt);
  EXPECT_EQ(parsed->hash, wrapped.hash);
  EXPECT_EQ(parsed->parameters.memoryKiB, 32u);
  EXPECT_EQ(parsed->parameters.iterations, 3u);
  EXPECT_EQ(parsed->parameters.parallelism, 2u);
  EXPECT_TRUE(VerifyWrapped(digest, *parsed));
  DigestBytes other = digest;
  other[15] ^= 1;
  EXPECT_FALSE(VerifyWrapped(other, *parsed));
}

TEST(Argon2ParametersTest, LimitsAreInclusive) {
  EXPECT_EQ(Argon2ParametersFault({kMaxWrapMemoryKiB, 2, 1}), "");
  EXPECT_EQ(Argon2ParametersFault({8 * kMaxWrapParallelism, kMaxWrapIterations, kMaxWrapParallelism}), "");
  EXPECT_NE(Argon2ParametersFault({kMaxWrapMemoryKiB, 3, 1}), "");
  EXPECT_NE(Argon2ParametersFault({8 * kMaxWrapParallelism - 1, 1, kMaxWrapParallelism}), "");
  EXPECT_EQ(platform::ErrorOf([] {
              std::array<std::uint8_t, 32> hash;
              Argon2idHash(Bytes("x"), Bytes("somesalt"), {64, 0, 1}, hash);
            }),
            5);
}

// With a stop check set, Argon2id runs segment by segment on our own code: the same hash as
// libargon2's, and a stop is error 18 whether it comes before the first segment or later.
TEST(Argon2StopCheckTest, SameHashAndAStopIsError18) {
  struct Reset {
    ~Reset() { SetArgon2StopCheck(nullptr); }
  } reset;
  static int asked;
  static int stopAt;
  SetArgon2StopCheck([] { return ++asked >= stopAt; });
  asked = 0;
  stopAt = 1000;
  std::array<std::uint8_t, 32> hash;
  Argon2idHash(Bytes("password"), Bytes("somesalt"), {65536, 2, 1}, hash);
  EXPECT_EQ(Hex(hash), "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
  EXPECT_EQ(asked, 8);
  const DigestBytes digest = *ParseDigestText("9A8C499738971C6E25C1C5558288D28F");
  const WrappedDigest wrapped = WrapDigestWithSalt(digest, {64, 2, 1}, {});
  for (const int at : {1, 5}) {
    asked = 0;
    stopAt = at;
    EXPECT_EQ(platform::ErrorOf([&] { VerifyWrapped(digest, wrapped); }), platform::kUserInterrupt) << at;
    EXPECT_EQ(asked, at);
  }
}

// A process or user out of threads (ulimit -u, a pids limit) gets the same wrapped values and
// verdicts: the lanes that get no thread run on the calling thread. Each row is a real limit: no
// thread at all, two, and seven for a value of sixteen lanes.
TEST(Argon2ThreadsTest, WithoutThreadsTheLanesRunOnTheCallingThread) {
  const DigestBytes digest = *ParseDigestText("9A8C499738971C6E25C1C5558288D28F");
  DigestBytes other = digest;
  other[0] ^= 1;
  std::array<std::uint8_t, kWrapSaltSize> salt;
  salt.fill(0x5A);
  const std::vector<Argon2Parameters> values = {{256, 1, 16}, {64, 2, 4}, {19456, 1, 2}};
  std::vector<WrappedDigest> expected;
  for (const Argon2Parameters& parameters : values) {
    WrappedDigest wrapped{parameters, salt, {}};
    // libargon2 on this thread, which makes no thread of its own.
    std::array<char, kDigestTextLength> characters;
    WriteDigestText(digest, characters);
    ASSERT_EQ(argon2id_hash_raw(parameters.iterations, parameters.memoryKiB, parameters.parallelism, characters.data(),
                                characters.size(), salt.data(), salt.size(), wrapped.hash.data(), wrapped.hash.size()),
              ARGON2_OK);
    expected.push_back(wrapped);
  }
  for (const unsigned threads : {0u, 2u, 7u}) {
    const int status = digest_test::UnderThreadLimit(threads, [&] {
      bool same = true;
      for (const WrappedDigest& wrapped : expected) {
        same = same && VerifyWrapped(digest, wrapped) && !VerifyWrapped(other, wrapped) &&
               WrapDigestWithSalt(digest, wrapped.parameters, salt).hash == wrapped.hash &&
               ParseWrapped(WrapDigest(digest, wrapped.parameters)).has_value();
      }
      // What the computations made is gone: as many threads can be made as before.
      return same && digest_test::OnlyThreadsCanBeMade(threads);
    });
    if (status == digest_test::kThreadLimitNotHeld) {
      GTEST_SKIP() << "no limit of " << threads << " threads can be had here (RLIMIT_NPROC needs a user other than "
                   << "root: as root, CAP_SETUID to become one)";
    }
    EXPECT_EQ(status, 0) << threads << " threads: 1 is a wrong result, 2 an error, over 128 a signal";
  }
}

}  // namespace
}  // namespace digest
