// Argon2id, version 0x13 (RFC 9106), computed one segment at a time, so that a host can stop it
// between segments: a database server answering a query cancel does not wait for the whole
// computation. Lanes are computed in turn on the calling thread, or side by side on threads; the
// tag is the same as libargon2's for the same inputs, whatever the lanes and threads.
//
// The working memory (m' = 4p * floor(m / 4p) blocks of 1 KiB, in one piece) comes from the
// allocator given, or malloc, and is wiped and released however the computation ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace digest {

struct Argon2Parameters {
  std::uint32_t memoryKiB = 19456;  // OWASP's recommendation: 19 MiB, 2 passes, 1 lane
  std::uint32_t iterations = 2;
  std::uint32_t parallelism = 1;
};

// Where the working memory comes from. allocate returns null when it cannot; both null: malloc.
using Argon2Allocate = void* (*)(std::size_t bytes);
using Argon2Release = void (*)(void* memory, std::size_t bytes);
struct Argon2Memory {
  Argon2Allocate allocate = nullptr;
  Argon2Release release = nullptr;
};

// Asked before each segment (a quarter of a pass over one lane) on the computing thread; true ends
// the computation before that segment. Must not throw or jump out.
struct Argon2Stop {
  bool (*requested)(void* context) = nullptr;
  void* context = nullptr;
};

struct Argon2Input {
  std::span<const std::uint8_t> password;
  std::span<const std::uint8_t> salt;          // at least 8 bytes
  std::span<const std::uint8_t> secret{};      // K, optional
  std::span<const std::uint8_t> associated{};  // X, optional
};

enum class Argon2Result {
  kHashed,
  kStopped,      // the stop check asked for it; the tag is not written
  kOutOfMemory,  // the allocator returned null; the tag is not written
  kRefused,      // parameters or lengths the RFC does not allow: a tag under 4 bytes, a salt under
                 // 8, no passes, no lanes or over 2^24 - 1, less than 8 KiB per lane, an input over
                 // 2^32 - 1 bytes
};

// The most threads one computation runs on.
inline constexpr std::uint32_t kMaxArgon2Threads = 64;

// Argon2id of the input into tag (4 bytes to 2^32 - 1). Without a stop check, the segments of each
// slice (one per lane, independent of each other) are shared among the calling thread and up to
// threads - 1 more (at most kMaxArgon2Threads in all) made for the slice and joined at its end. A
// thread that cannot be made (a process or user out of threads) leaves its segments to the
// threads that could be, down to the calling thread alone: the tag is the same. With a stop check,
// the lanes are computed in turn on the calling thread, which asks it.
Argon2Result ComputeArgon2id(const Argon2Input& input, const Argon2Parameters& parameters, std::span<std::uint8_t> tag,
                             const Argon2Memory& memory = {}, const Argon2Stop& stop = {},
                             std::uint32_t threads = 1) noexcept;

}  // namespace digest
