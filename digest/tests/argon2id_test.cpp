// Our segment-by-segment Argon2id and its BLAKE2b, against the RFCs' vectors and against their
// peers run on the same inputs: libargon2 (the reference implementation) and OpenSSL's BLAKE2b.
#include "digest/argon2id.h"

#include <argon2.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "digest/blake2b.h"
#include "digest/tests/hex.h"

namespace digest {
namespace {

using Bytes = std::vector<std::uint8_t>;

using digest_test::Hex;

Bytes Filled(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + 37 * i);
  return bytes;
}

// What libargon2 makes of the same inputs; its error code when it refuses them.
struct Peer {
  int result;
  Bytes tag;
};

Peer Libargon2(const Argon2Input& input, const Argon2Parameters& p, std::size_t tagSize) {
  Peer peer{ARGON2_OK, Bytes(tagSize)};
  Bytes password(input.password.begin(), input.password.end());  // libargon2 takes them non-const
  Bytes salt(input.salt.begin(), input.salt.end());
  Bytes secret(input.secret.begin(), input.secret.end());
  Bytes associated(input.associated.begin(), input.associated.end());
  argon2_context context{};
  context.out = peer.tag.data();
  context.outlen = static_cast<std::uint32_t>(tagSize);
  context.pwd = password.data();
  context.pwdlen = static_cast<std::uint32_t>(password.size());
  context.salt = salt.data();
  context.saltlen = static_cast<std::uint32_t>(salt.size());
  context.secret = secret.data();
  context.secretlen = static_cast<std::uint32_t>(secret.size());
  context.ad = associated.data();
  context.adlen = static_cast<std::uint32_t>(associated.size());
  context.t_cost = p.iterations;
  context.m_cost = p.memoryKiB;
  context.lanes = p.parallelism;
  context.threads = p.parallelism;
  context.version = ARGON2_VERSION_13;
  peer.result = argon2id_ctx(&context);
  return peer;
}

TEST(Blake2bTest, GivesRfc7693sVector) {
  // RFC 7693, appendix A: BLAKE2b-512("abc").
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  Blake2b hash(64);
  hash.Update(abc);
  std::array<std::uint8_t, 64> digest;
  hash.Final(digest);
  EXPECT_EQ(Hex(digest),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
}

// Every length around the 128-byte block (a full last block is compressed as the last one, not
// before more bytes come), fed whole and in pieces of 1 and 61 bytes.
TEST(Blake2bTest, EqualsOpenSslAcrossBlockBoundaries) {
  const Bytes data = Filled(400, 7);
  for (std::size_t length = 0; length <= data.size(); ++length) {
    std::array<std::uint8_t, 64> expected;
    unsigned expectedSize = 0;
    ASSERT_EQ(EVP_Digest(data.data(), length, expected.data(), &expectedSize, EVP_blake2b512(), nullptr), 1);
    ASSERT_EQ(expectedSize, 64u);
    for (const std::size_t piece : {length + 1, std::size_t{1}, std::size_t{61}}) {
      Blake2b hash(64);
      for (std::size_t at = 0; at < length; at += piece) {
        hash.Update(std::span(data).subspan(at, std::min(piece, length - at)));
      }
      std::array<std::uint8_t, 64> digest;
      hash.Final(digest);
      ASSERT_EQ(Hex(digest), Hex(expected)) << length << " bytes in pieces of " << piece;
    }
  }
}

TEST(ComputeArgon2idTest, GivesRfc9106sVector) {
  // RFC 9106, section 5.3.
  const Bytes password(32, 0x01), salt(16, 0x02), secret(8, 0x03), associated(12, 0x04);
  std::array<std::uint8_t, 32> tag{};
  ASSERT_EQ(ComputeArgon2id({password, salt, secret, associated}, {32, 3, 4}, tag), Argon2Result::kHashed);
  EXPECT_EQ(Hex(tag), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

struct Case {
  const char* name;
  Argon2Parameters parameters;
  std::size_t password, salt, secret, associated, tag;
};

// Each row a place where a fault would show: lanes reaching into each other, memory that is not a
// multiple of 4p, segments longer than one address block (128 references), tags that H' builds
// from a chain of hashes, the empty password, the optional inputs.
const Case kCases[] = {
    {"OneLaneOnePass", {8, 1, 1}, 32, 16, 0, 0, 32},
    {"OwaspDefaultsSmall", {64, 2, 1}, 32, 16, 0, 0, 32},
    {"FourLanesThreePasses", {64, 3, 4}, 32, 16, 0, 0, 32},
    {"MemoryNotMultipleOfFourLanes", {37, 2, 2}, 10, 8, 0, 0, 32},
    {"SixteenLanesAtTheirLeast", {128, 2, 16}, 32, 16, 0, 0, 32},
    {"SegmentsBeyondOneAddressBlock", {2048, 2, 1}, 32, 16, 0, 0, 32},
    {"SegmentsBeyondOneAddressBlockInThreeLanes", {1600, 3, 3}, 32, 16, 0, 0, 32},
    {"SegmentOfExactlyOneAddressBlock", {512, 2, 1}, 32, 16, 0, 0, 32},
    {"EmptyPassword", {64, 2, 1}, 0, 16, 0, 0, 32},
    {"LongPasswordAndSalt", {64, 1, 2}, 1000, 300, 0, 0, 32},
    {"SecretAndAssociatedData", {96, 2, 3}, 32, 16, 8, 12, 32},
    {"ShortestTag", {64, 2, 1}, 32, 16, 0, 0, 4},
    {"Tag64", {64, 2, 1}, 32, 16, 0, 0, 64},
    {"Tag65", {64, 2, 1}, 32, 16, 0, 0, 65},
    {"Tag96", {64, 2, 1}, 32, 16, 0, 0, 96},
    {"Tag97", {64, 2, 1}, 32, 16, 0, 0, 97},
    {"Tag128", {64, 2, 1}, 32, 16, 0, 0, 128},
    {"Tag1000", {64, 1, 2}, 32, 16, 0, 0, 1000},
    {"ManyPasses", {16, 16, 1}, 32, 16, 0, 0, 32},
};

class Argon2idPeerTest : public testing::TestWithParam<Case> {};

TEST_P(Argon2idPeerTest, EqualsLibargon2) {
  const Case& c = GetParam();
  const Bytes password = Filled(c.password, 1), salt = Filled(c.salt, 2), secret = Filled(c.secret, 3),
              associated = Filled(c.associated, 4);
  const Argon2Input input{password, salt, secret, associated};
  const Peer peer = Libargon2(input, c.parameters, c.tag);
  ASSERT_EQ(peer.result, ARGON2_OK) << argon2_error_message(peer.result);
  // Lanes in turn, and on threads: three, and as many as the lanes (up to the most).
  for (const std::uint32_t threads : {1u, 3u, std::min(c.parameters.parallelism, kMaxArgon2Threads)}) {
    Bytes tag(c.tag);
    ASSERT_EQ(ComputeArgon2id(input, c.parameters, tag, {}, {}, threads), Argon2Result::kHashed);
    EXPECT_EQ(Hex(tag), Hex(peer.tag)) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Parameters, Argon2idPeerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Random small parameters and inputs, seeded so that a failure can be run again.
TEST(ComputeArgon2idTest, EqualsLibargon2OnRandomParameters) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const auto pick = [&](unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(random);
  };
  for (int round = 0; round < 150; ++round) {
    const Argon2Parameters p{0, pick(1, 4), pick(1, 8)};
    const Argon2Parameters parameters{pick(8 * p.parallelism, 8 * p.parallelism + 300), p.iterations, p.parallelism};
    const Bytes password = Filled(pick(0, 200), static_cast<std::uint8_t>(pick(0, 255)));
    const Bytes salt = Filled(pick(8, 80), static_cast<std::uint8_t>(pick(0, 255)));
    const Bytes secret = Filled(pick(0, 2) == 0 ? pick(1, 64) : 0, static_cast<std::uint8_t>(pick(0, 255)));
    const Bytes associated = Filled(pick(0, 2) == 0 ? pick(1, 64) : 0, static_cast<std::uint8_t>(pick(0, 255)));
    const std::size_t tagSize = pick(4, 200);
    const std::uint32_t threads = pick(0, 10);  // 0 and 1: in turn; more than the lanes: one a lane
    const Argon2Input input{password, salt, secret, associated};
    const Peer peer = Libargon2(input, parameters, tagSize);
    ASSERT_EQ(peer.result, ARGON2_OK);
    Bytes tag(tagSize);
    ASSERT_EQ(ComputeArgon2id(input, parameters, tag, {}, {}, threads), Argon2Result::kHashed);
    ASSERT_EQ(Hex(tag), Hex(peer.tag)) << "seed " << seed << ", round " << round << ": m=" << parameters.memoryKiB
                                       << " t=" << parameters.iterations << " p=" << parameters.parallelism << " tag "
                                       << tagSize << " threads " << threads;
  }
}

// Inputs the RFC does not allow are refused by both, and nothing is allocated for them.
TEST(ComputeArgon2idTest, RefusesWhatLibargon2Refuses) {
  struct Refused {
    const char* name;
    Argon2Parameters parameters;
    std::size_t salt, tag;
  };
  const Refused rows[] = {
      {"TagOf3Bytes", {64, 2, 1}, 16, 3}, {"SaltOf7Bytes", {64, 2, 1}, 7, 32},      {"NoPasses", {64, 0, 1}, 16, 32},
      {"NoLanes", {64, 2, 0}, 16, 32},    {"Under8KiBPerLane", {31, 2, 4}, 16, 32},
  };
  for (const Refused& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes password = Filled(8, 1), salt = Filled(row.salt, 2);
    EXPECT_NE(Libargon2({password, salt}, row.parameters, row.tag).result, ARGON2_OK);
    Bytes tag(row.tag);
    static int allocations;
    allocations = 0;
    const Argon2Memory counting{[](std::size_t) -> void* {
                                  ++allocations;
                                  return nullptr;
                                },
                                [](void*, std::size_t) {}};
    EXPECT_EQ(ComputeArgon2id({password, salt}, row.parameters, tag, counting), Argon2Result::kRefused);
    EXPECT_EQ(allocations, 0);
  }
}

// An allocator that records what it gave and what came back, and whether it came back wiped. It
// gives zeroed memory, so that any byte not zero when it comes back was written and left.
struct Recorder {
  static inline std::size_t given = 0, returned = 0, unwiped = 0;
  static void Reset() { given = returned = unwiped = 0; }
  static void* Allocate(std::size_t bytes) {
    given += bytes;
    return std::calloc(1, bytes);
  }
  static void Release(void* memory, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(memory);
    for (std::size_t i = 0; i < bytes; ++i) unwiped += p[i] != 0;
    returned += bytes;
    std::free(memory);
  }
  static constexpr Argon2Memory kMemory{Allocate, Release};
};

// Stops on its `stopAt`th question, counting the questions.
struct StopAfter {
  int stopAt;
  int asked = 0;
  static bool Requested(void* context) {
    auto* self = static_cast<StopAfter*>(context);
    return ++self->asked >= self->stopAt;
  }
};

// The check is asked before each segment (4 per pass per lane), and a stop ends the computation
// before the segment it was asked for: it is never asked again, the tag is left alone, and the
// memory goes back wiped.
TEST(ComputeArgon2idTest, StopsBeforeTheNextSegment) {
  const Argon2Parameters parameters{96, 2, 3};  // 2 passes x 4 slices x 3 lanes = 24 segments
  const Bytes password = Filled(32, 1), salt = Filled(16, 2);
  struct Row {
    const char* name;
    int stopAt;
  };
  for (const Row row : {Row{"BeforeAnySegment", 1}, Row{"InTheFirstPass", 7}, Row{"AtTheSecondPass", 13},
                        Row{"BeforeTheLastSegment", 24}}) {
    SCOPED_TRACE(row.name);
    Recorder::Reset();
    StopAfter stop{row.stopAt};
    Bytes tag(32, 0xAA);
    EXPECT_EQ(ComputeArgon2id({password, salt}, parameters, tag, Recorder::kMemory, {StopAfter::Requested, &stop}),
              Argon2Result::kStopped);
    EXPECT_EQ(stop.asked, row.stopAt);
    EXPECT_EQ(tag, Bytes(32, 0xAA));
    EXPECT_EQ(Recorder::given, 96u * 1024);
    EXPECT_EQ(Recorder::returned, Recorder::given);
    EXPECT_EQ(Recorder::unwiped, 0u);
  }
}

TEST(ComputeArgon2idTest, AsksBeforeEverySegmentAndStillGivesLibargon2sTag) {
  const Argon2Parameters parameters{96, 2, 3};
  const Bytes password = Filled(32, 1), salt = Filled(16, 2);
  Recorder::Reset();
  StopAfter never{1000};
  Bytes tag(32);
  ASSERT_EQ(ComputeArgon2id({password, salt}, parameters, tag, Recorder::kMemory, {StopAfter::Requested, &never}),
            Argon2Result::kHashed);
  EXPECT_EQ(never.asked, 24);
  EXPECT_EQ(Hex(tag), Hex(Libargon2({password, salt}, parameters, 32).tag));
  EXPECT_EQ(Recorder::returned, Recorder::given);
  EXPECT_EQ(Recorder::unwiped, 0u);
}

TEST(ComputeArgon2idTest, MemoryThatCannotBeHadIsOutOfMemory) {
  const Bytes password = Filled(32, 1), salt = Filled(16, 2);
  static int released;
  released = 0;
  const Argon2Memory none{[](std::size_t) -> void* { return nullptr; }, [](void*, std::size_t) { ++released; }};
  Bytes tag(32, 0xAA);
  EXPECT_EQ(ComputeArgon2id({password, salt}, {64, 2, 1}, tag, none), Argon2Result::kOutOfMemory);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(tag, Bytes(32, 0xAA));
}

}  // namespace
}  // namespace digest
