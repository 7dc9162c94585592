// A stored digest made slow to attack: Argon2id (version 19) over the digest's 32
// upper-case hexadecimal characters with a random salt, written as a PHC string under a name of
// our own:
//
//   $sealtext-argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>
//
// salt (16 bytes) and hash (32 bytes) in unpadded standard base64. A password is checked against
// it by digesting the password and running Argon2id over that digest's text with the recorded
// salt and parameters. Argon2id is libargon2's on the calling thread, or our own (argon2id.h) where
// a value's lanes run on threads (which, when no thread can be had, leaves their lanes to the
// calling thread) or a host has set a stop check (which can stop it between segments): the same
// hash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <desklets/secret.h>
#include <desklets/wrap_limits.h>

#include "digest/argon2id.h"
#include "digest/digest_text.h"
#include "platform/error.h"

namespace digest {

// What a wrapped value may ask for, so that a stored string cannot cost unbounded memory or time:
// memory from 8 KiB per lane to 2 GiB, 1 to 16 passes, 1 to 16 lanes, and memory times passes at
// most 4 GiB.
inline constexpr std::uint32_t kMaxWrapMemoryKiB = std::uint32_t{1} << 21;
inline constexpr std::uint32_t kMaxWrapIterations = 16;
inline constexpr std::uint32_t kMaxWrapParallelism = 16;
inline constexpr std::uint64_t kMaxWrapMemoryPasses = std::uint64_t{1} << 22;  // KiB x passes

inline constexpr std::string_view kWrappedPrefix = "$sealtext-argon2id$";
inline constexpr std::size_t kWrapSaltSize = 16;
inline constexpr std::size_t kWrapHashSize = 32;

// The reason the parameters are refused, or empty when they are within the limits above.
std::string Argon2ParametersFault(const Argon2Parameters& parameters);

// What a stored value may make a verify cost: the limits of the public API, used as they are.
using WrapLimits = desklets::WrapLimits;

// Where Argon2id takes its working memory, for a host that accounts for memory itself (a database
// server); malloc when unset. allocate returns null when it cannot, which is error 7. Both run on
// the thread that wraps or verifies. Set once, before any Argon2id runs.
void SetArgon2Allocator(Argon2Allocate allocate, Argon2Release release) noexcept;

// A check that lets a host stop a wrap or verify between Argon2id's segments (a database server
// answering a query cancel): asked on the thread that computes, before each quarter pass of each
// lane; true ends the computation, its memory released, with error 18. Null (the default): never
// stopped. Set once, before any Argon2id runs. With a check set, the lanes are computed in turn on
// that thread, whatever `threads` says.
using Argon2StopCheck = bool (*)();
void SetArgon2StopCheck(Argon2StopCheck stopRequested) noexcept;

// Argon2id version 19 of password with salt (at least 8 bytes) into hash, on at most `threads`
// threads: those that cannot be made leave their lanes to the calling thread. Error 5 for parameters outside the limits
// or refused by Argon2id, 7 when its memory cannot be had, 18 when the stop check ended it.
void Argon2idHash(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                  const Argon2Parameters& parameters, std::span<std::uint8_t> hash,
                  std::uint32_t threads = kMaxWrapParallelism);

struct WrappedDigest {
  Argon2Parameters parameters;
  std::array<std::uint8_t, kWrapSaltSize> salt{};
  std::array<std::uint8_t, kWrapHashSize> hash{};
};

// The wrapped form of a digest with a fresh random salt (getrandom). Error 5 for parameters
// outside the limits.
std::string WrapDigest(const DigestBytes& digest, const Argon2Parameters& parameters = {});
// The same with the salt given, for tests and for checking other implementations.
WrappedDigest WrapDigestWithSalt(const DigestBytes& digest, const Argon2Parameters& parameters,
                                 const std::array<std::uint8_t, kWrapSaltSize>& salt);
std::string WrappedText(const WrappedDigest& wrapped);

bool IsWrapped(std::string_view text) noexcept;
// A wrapped value in exactly the form WrappedText writes (parameters in decimal without leading
// zeros, within the limits; salt and hash of their sizes in canonical base64); nullopt otherwise.
// Takes time linear in the text's length and allocates nothing.
std::optional<WrappedDigest> ParseWrapped(std::string_view text) noexcept;
// Whether Argon2id of the digest's text with the wrapped salt and parameters is the wrapped hash,
// compared in constant time. The limits are checked first: error 5 saying which one the value
// passes. The text and the computed hash are wiped.
bool VerifyWrapped(const DigestBytes& digest, const WrappedDigest& wrapped, const WrapLimits& limits = {});

// A stored value, read and checked before any password is: a digest text (32 hexadecimal digits,
// either case) or a wrapped digest within the limits. Reading it allocates nothing, so that a value
// beyond the limits costs nothing; what it holds is wiped when it goes. Every verification there is
// (the library's, the command's, the bindings') is Matches on one of these.
class StoredValue {
 public:
  enum class Fault {
    kNone,
    kMalformedDigest,   // neither a digest nor anything with the wrapped form's prefix
    kMalformedWrapped,  // the wrapped form's prefix, but not a wrapped digest this library accepts
    kNotWrapped,        // anything but a wrapped digest, where only one is accepted
    kBeyondLimits,      // a wrapped digest asking for more than the limits allow
  };

  // `wrappedOnly`: refuse a bare digest, for a caller that counts on Argon2id's cost.
  StoredValue(std::string_view text, const WrapLimits& limits = {}, bool wrappedOnly = false) noexcept;
  StoredValue(const StoredValue&) = delete;
  StoredValue& operator=(const StoredValue&) = delete;

  Fault fault() const noexcept { return fault_; }
  // What is wrong with the value, in words that never quote it; empty when nothing is.
  std::string FaultText() const;
  // For kBeyondLimits: the limit passed ("memory_kib", "passes" or "lanes"), what the value asks
  // and what the limit allows (memory first, then passes, then lanes); null and zeros otherwise.
  const char* limit() const noexcept { return limit_; }
  std::uint32_t asked() const noexcept { return asked_; }
  std::uint32_t allowed() const noexcept { return allowed_; }
  bool wrapped() const noexcept { return wrapped_; }

  // Whether the password whose digest is given matches: the digests compared in constant time, or
  // VerifyWrapped within the limits. Error 5 with FaultText() for a value that has a fault; 7 and
  // 18 from Argon2id.
  bool Matches(const DigestBytes& password) const;

 private:
  Fault fault_ = Fault::kNone;
  bool wrapped_ = false;
  const char* limit_ = nullptr;
  std::uint32_t asked_ = 0;
  std::uint32_t allowed_ = 0;
  WrapLimits limits_;
  desklets::Secret<DigestBytes> digest_;
  desklets::Secret<WrappedDigest> wrappedDigest_;
};

}  // namespace digest
