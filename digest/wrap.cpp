/*
 * Wraps a 16-byte digest for storage by running Argon2id over the digest's 32-character text with
 * a salt, writes and parses the resulting "$…$v=19$m=M,t=T,p=P$SALT$HASH" text in unpadded base64,
 * and checks a digest against such a value. Argon2idHash enforces fixed parameter limits, then
 * runs libargon2 on one thread, or ComputeArgon2id when a stop check is set or several threads are
 * asked. Every hash reads the process-wide allocator and stop-check pointers set through
 * SetArgon2Allocator and SetArgon2StopCheck. StoredValue parses a stored text once and keeps its
 * first fault; Matches either raises that fault or compares, by plain digest or through
 * VerifyWrapped under caller limits.
 */
#include "digest/wrap.h"

#include <argon2.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "platform/error.h"

namespace digest {

namespace {

// The index of each character is its 6-bit value; Base64Value below is the inverse mapping. No '='
// is written or accepted, so padded text is refused.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) noexcept {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Characters of unpadded base64: 16 bytes give (64 + 2) / 3 = 22, and a 32-byte hash gives 130 / 3
// = 43, as in the published vector.
constexpr std::size_t Base64Length(std::size_t bytes) { return (4 * bytes + 2) / 3; }

// Bits are emitted six at a time from the top of those held; older high bits that shift out of the
// 32-bit word are already written, and the & 63 discards them.
void AppendBase64(std::span<const std::uint8_t> bytes, std::string& text) {
  std::uint32_t bits = 0;
  int held = 0;
  for (const std::uint8_t b : bytes) {
    bits = bits << 8 | b;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kBase64[bits >> held & 63];
    }
  }
  // Any 2 or 4 leftover bits are filled with zeros to make one last character: 16 bytes are 128
  // bits, 21 characters take 126, and the 22nd carries the last 2 bits.
  if (held > 0) text += kBase64[bits << (6 - held) & 63];
}

// Exactly Base64Length(bytes.size()) characters, unpadded, with the unused low bits of the last
// character zero (the one spelling WrappedText writes).
bool DecodeBase64(std::string_view text, std::span<std::uint8_t> bytes) noexcept {
  // Checking the length first keeps `out` within `bytes`: 22 characters hold 132 bits, which fill
  // 16 bytes and leave 4 bits over.
  if (text.size() != Base64Length(bytes.size())) return false;
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t out = 0;
  for (const char c : text) {
    const int value = Base64Value(c);
    if (value < 0) return false;
    // After each step `held` is 0, 2, 4 or 6, so at most 12 bits matter; the mask drops the rest.
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes[out++] = static_cast<std::uint8_t>(bits >> held);
    }
  }
  // The 2 or 4 leftover bits must be zero, so each byte string has only one accepted spelling.
  return (bits & ((1u << held) - 1)) == 0;
}

// Takes "<name>=<decimal>" off the front of text: digits without a leading zero, at most 10.
std::optional<std::uint32_t> TakeNumber(std::string_view& text, std::string_view name) noexcept {
  if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != '=') return std::nullopt;
  text.remove_prefix(name.size() + 1);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // A leading zero is refused ("07", though "0" alone passes), so each number also has one
  // spelling. Ten digits always fit in 64 bits, and the check below refuses 4294967296 and above.
  if (digits == 0 || digits > 10 || (digits > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // The result of from_chars is not checked, since every one of the digits is already known to be
  // 0–9.
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool TakeText(std::string_view& text, std::string_view expected) noexcept {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// The digest's 32 upper-case characters, which Argon2id takes as its password: wiped when done with.
using DigestCharacters = desklets::Secret<std::array<char, kDigestTextLength>>;

void WriteCharacters(const DigestBytes& digest, DigestCharacters& characters) noexcept {
  WriteDigestText(digest, std::span<char, kDigestTextLength>(characters->data(), kDigestTextLength));
}

std::span<const std::uint8_t> BytesOf(const DigestCharacters& characters) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(characters->data()), characters->size()};
}

// libargon2's memory callbacks carry no context of their own: the allocator is the process's.
Argon2Allocate allocator = nullptr;
Argon2Release releaser = nullptr;

// Installed only when an allocator is set; a null return becomes ARGON2_MEMORY_ALLOCATION_ERROR,
// which Argon2idHash raises as out of memory.
int AllocateForArgon2(std::uint8_t** memory, std::size_t bytes) {
  *memory = static_cast<std::uint8_t*>(allocator(bytes));
  return *memory != nullptr ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void ReleaseForArgon2(std::uint8_t* memory, std::size_t bytes) { releaser(memory, bytes); }

Argon2StopCheck stopCheck = nullptr;

// The context pointer is unused: it carries no context, so the check comes from the global, and
// this function is passed on only while that global is set.
bool StopRequested(void*) { return stopCheck(); }

// Memory must be at least 8 KiB per lane. m × t is computed in 64 bits so the product cannot wrap
// before it is compared.
bool Allowed(const Argon2Parameters& p) noexcept {
  return p.parallelism >= 1 && p.parallelism <= kMaxWrapParallelism && p.iterations >= 1 &&
         p.iterations <= kMaxWrapIterations && p.memoryKiB >= 8 * p.parallelism && p.memoryKiB <= kMaxWrapMemoryKiB &&
         std::uint64_t{p.memoryKiB} * p.iterations <= kMaxWrapMemoryPasses;
}

}  // namespace

// Empty when the parameters are allowed. Otherwise it names the first failing check, in the same
// order as Allowed, so the last return is reached only when m × t alone is too large.
std::string Argon2ParametersFault(const Argon2Parameters& p) {
  if (Allowed(p)) return {};
  const auto range = [](const char* what, std::uint64_t low, std::uint64_t high) {
    return std::string(what) + " must be from " + std::to_string(low) + " to " + std::to_string(high);
  };
  if (p.parallelism < 1 || p.parallelism > kMaxWrapParallelism) return range("the lanes (p)", 1, kMaxWrapParallelism);
  if (p.iterations < 1 || p.iterations > kMaxWrapIterations) return range("the passes (t)", 1, kMaxWrapIterations);
  if (p.memoryKiB < 8 * p.parallelism || p.memoryKiB > kMaxWrapMemoryKiB) {
    return range("the memory in KiB (m)", 8 * std::uint64_t{p.parallelism}, kMaxWrapMemoryKiB) +
           " with p=" + std::to_string(p.parallelism);
  }
  return "the memory in KiB times the passes (m x t) must be at most " + std::to_string(kMaxWrapMemoryPasses);
}

namespace {

// `limit` is one of the names ExcessOver returns; any name other than memory_kib or passes is
// worded as lanes.
std::string LimitText(std::string_view limit, std::uint32_t asked, std::uint32_t allowed) {
  const std::string unit = limit == "memory_kib" ? " KiB" : "";
  const std::string what = limit == "memory_kib" ? " of memory" : limit == "passes" ? " passes" : " lanes";
  return "The stored value asks for " + std::to_string(asked) + unit + what + ", more than the " +
         std::to_string(allowed) + unit + " allowed";
}

}  // namespace

// With `allocate` null, the libargon2 path keeps libargon2's own allocation.
void SetArgon2Allocator(Argon2Allocate allocate, Argon2Release release) noexcept {
  allocator = allocate;
  releaser = release;
}

void SetArgon2StopCheck(Argon2StopCheck stopRequested) noexcept { stopCheck = stopRequested; }

namespace {

[[noreturn]] void OutOfMemory(const Argon2Parameters& parameters) {
  platform::Raise(platform::kOutOfMemory,
                  "Out of memory: Argon2id could not have its " + std::to_string(parameters.memoryKiB) + " KiB");
}

// Our own Argon2id, segment by segment: asking the stop check before each segment when one is set,
// else with the lanes on up to `threads` threads, or on this thread where no more can be made.
void OwnArgon2id(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                 const Argon2Parameters& parameters, std::span<std::uint8_t> hash, std::uint32_t threads) {
  // Without a stop check, ComputeArgon2id gets no stop function and may spread the lanes over
  // `threads`.
  const Argon2Stop stop{stopCheck != nullptr ? StopRequested : nullptr, nullptr};
  switch (ComputeArgon2id({password, salt}, parameters, hash, {allocator, releaser}, stop, threads)) {
    case Argon2Result::kHashed: return;
    case Argon2Result::kStopped: platform::Raise(platform::kUserInterrupt, "Argon2id stopped on request");
    case Argon2Result::kOutOfMemory: OutOfMemory(parameters);
    case Argon2Result::kRefused: platform::Raise(platform::kInvalidCall, "Argon2id refused its parameters");
  }
  // Reached only if the result is none of the four enumerators.
  platform::Raise(platform::kInvalidCall, "Argon2id gave no result");
}

}  // namespace

void Argon2idHash(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                  const Argon2Parameters& parameters, std::span<std::uint8_t> hash, std::uint32_t threads) {
  if (const std::string fault = Argon2ParametersFault(parameters); !fault.empty()) {
    platform::Raise(platform::kInvalidCall, "Argon2id parameters refused: " + fault);
  }
  // Lanes on threads are ours: libargon2 (20171227, Debian 12's), when it cannot make a lane's
  // thread, returns with the threads it did make still running over memory it frees, which crashes
  // the process later or corrupts its heap. On one thread it makes none.
  threads = std::clamp<std::uint32_t>(threads, 1, parameters.parallelism);
  // libargon2 is used only when hashing on one thread with no stop check.
  if (stopCheck != nullptr || threads > 1) return OwnArgon2id(password, salt, parameters, hash, threads);
  argon2_context context{};
  context.out = hash.data();
  context.outlen = static_cast<std::uint32_t>(hash.size());
  context.pwd = const_cast<std::uint8_t*>(password.data());  // read only: no ARGON2_FLAG_CLEAR_PASSWORD
  context.pwdlen = static_cast<std::uint32_t>(password.size());
  context.salt = const_cast<std::uint8_t*>(salt.data());
  context.saltlen = static_cast<std::uint32_t>(salt.size());
  context.t_cost = parameters.iterations;
  context.m_cost = parameters.memoryKiB;
  context.lanes = parameters.parallelism;
  context.threads = 1;
  // Version 0x13 is the 19 that WrappedText writes as "v=19".
  context.version = ARGON2_VERSION_13;
  if (allocator != nullptr) {
    context.allocate_cbk = AllocateForArgon2;
    context.free_cbk = ReleaseForArgon2;
  }
  const int result = argon2id_ctx(&context);
  if (result == ARGON2_MEMORY_ALLOCATION_ERROR) OutOfMemory(parameters);
  if (result != ARGON2_OK) {
    platform::Raise(platform::kInvalidCall, std::string("Argon2id: ") + argon2_error_message(result));
  }
}

// The password is the digest's text rather than its bytes. The parameters are checked inside
// Argon2idHash.
WrappedDigest WrapDigestWithSalt(const DigestBytes& digest, const Argon2Parameters& parameters,
                                 const std::array<std::uint8_t, kWrapSaltSize>& salt) {
  WrappedDigest wrapped{parameters, salt, {}};
  DigestCharacters characters;
  WriteCharacters(digest, characters);
  Argon2idHash(BytesOf(characters), wrapped.salt, parameters, wrapped.hash);
  return wrapped;
}

std::string WrapDigest(const DigestBytes& digest, const Argon2Parameters& parameters) {
  // The parameters are checked before drawing a salt, so refused parameters fail before getrandom
  // is called.
  if (const std::string fault = Argon2ParametersFault(parameters); !fault.empty()) {
    platform::Raise(platform::kInvalidCall, "Argon2id parameters refused: " + fault);
  }
  std::array<std::uint8_t, kWrapSaltSize> salt;
  std::size_t have = 0;
  // getrandom may return fewer bytes than asked or fail with EINTR, so it is called until the
  // whole salt is filled.
  while (have < salt.size()) {
    const ssize_t n = getrandom(salt.data() + have, salt.size() - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
    have += static_cast<std::size_t>(n);
  }
  return WrappedText(WrapDigestWithSalt(digest, parameters, salt));
}

std::string WrappedText(const WrappedDigest& wrapped) {
  const Argon2Parameters& p = wrapped.parameters;
  // With m=32, t=3, p=2 this gives "<prefix>v=19$m=32,t=3,p=2$", followed by the salt, a '$' and
  // the hash.
  std::string text(kWrappedPrefix);
  text += "v=19$m=" + std::to_string(p.memoryKiB) + ",t=" + std::to_string(p.iterations) +
          ",p=" + std::to_string(p.parallelism) + "$";
  AppendBase64(wrapped.salt, text);
  text += '$';
  AppendBase64(wrapped.hash, text);
  return text;
}

// Only the prefix is checked: a prefixed but malformed text still counts as wrapped, and
// StoredValue then reports kMalformedWrapped.
bool IsWrapped(std::string_view text) noexcept { return text.starts_with(kWrappedPrefix); }

std::optional<WrappedDigest> ParseWrapped(std::string_view text) noexcept {
  WrappedDigest wrapped;
  if (!TakeText(text, kWrappedPrefix) || !TakeText(text, "v=19$")) return std::nullopt;
  const auto m = TakeNumber(text, "m");
  if (!m || !TakeText(text, ",")) return std::nullopt;
  const auto t = TakeNumber(text, "t");
  if (!t || !TakeText(text, ",")) return std::nullopt;
  const auto p = TakeNumber(text, "p");
  if (!p || !TakeText(text, "$")) return std::nullopt;
  wrapped.parameters = {*m, *t, *p};
  // The first '$' ends the salt; any later '$' lands in the hash text and fails decoding there.
  const std::size_t dollar = text.find('$');
  if (dollar == std::string_view::npos || !DecodeBase64(text.substr(0, dollar), wrapped.salt) ||
      !DecodeBase64(text.substr(dollar + 1), wrapped.hash)) {
    return std::nullopt;
  }
  // Syntax is checked first, then the fixed limits, so well-formed text that asks for too much is
  // still refused.
  if (!Allowed(wrapped.parameters)) return std::nullopt;
  return wrapped;
}

namespace {

// The first limit the parameters pass (memory, then passes, then lanes): the limit's name, what
// they ask and what it allows; nothing when they are within all three.
struct Excess {
  const char* limit = nullptr;
  std::uint32_t asked = 0;
  std::uint32_t allowed = 0;
};

// These are the caller's limits, on top of the fixed ones that ParseWrapped and Argon2idHash
// apply.
Excess ExcessOver(const Argon2Parameters& p, const WrapLimits& limits) noexcept {
  if (p.memoryKiB > limits.maxMemoryKiB) return {"memory_kib", p.memoryKiB, limits.maxMemoryKiB};
  if (p.iterations > limits.maxPasses) return {"passes", p.iterations, limits.maxPasses};
  if (p.parallelism > limits.maxLanes) return {"lanes", p.parallelism, limits.maxLanes};
  return {};
}

}  // namespace

bool VerifyWrapped(const DigestBytes& digest, const WrappedDigest& wrapped, const WrapLimits& limits) {
  // The limits are checked before hashing, so an oversized value raises an error before any memory
  // is allocated or any pass runs.
  if (const Excess excess = ExcessOver(wrapped.parameters, limits); excess.limit != nullptr) {
    platform::Raise(platform::kInvalidCall, LimitText(excess.limit, excess.asked, excess.allowed));
  }
  desklets::Secret<std::array<std::uint8_t, kWrapHashSize>> computed;
  DigestCharacters characters;
  WriteCharacters(digest, characters);
  Argon2idHash(BytesOf(characters), wrapped.salt, wrapped.parameters, *computed, limits.threads);
  // The differences are OR-ed over every byte, with no early exit, and volatile stops the loop
  // from being cut short.
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < computed->size(); ++i) {
    difference = static_cast<std::uint8_t>(difference | ((*computed)[i] ^ wrapped.hash[i]));
  }
  return difference == 0;
}

StoredValue::StoredValue(std::string_view text, const WrapLimits& limits, bool wrappedOnly) noexcept
    : wrapped_(IsWrapped(text)), limits_(limits) {
  if (!wrapped_) {
    const std::optional<DigestBytes> digest = ParseDigestText(text);
    // With wrappedOnly, a plain digest is refused as kNotWrapped even when it would parse.
    if (wrappedOnly) fault_ = Fault::kNotWrapped;
    else if (!digest) fault_ = Fault::kMalformedDigest;
    else *digest_ = *digest;
    return;
  }
  const std::optional<WrappedDigest> wrapped = ParseWrapped(text);
  if (!wrapped) {
    fault_ = Fault::kMalformedWrapped;
    return;
  }
  *wrappedDigest_ = *wrapped;
  if (const Excess excess = ExcessOver(wrapped->parameters, limits); excess.limit != nullptr) {
    fault_ = Fault::kBeyondLimits;
    limit_ = excess.limit;
    asked_ = excess.asked;
    allowed_ = excess.allowed;
  }
}

std::string StoredValue::FaultText() const {
  switch (fault_) {
    case Fault::kNone: return {};
    case Fault::kMalformedDigest:
      return "The stored value is neither a digest (32 hexadecimal digits) nor a wrapped digest";
    case Fault::kMalformedWrapped:
      return "The stored value is not a wrapped digest this library accepts "
             "($sealtext-argon2id$v=19$m=M,t=T,p=P$SALT$HASH within the accepted parameters)";
    case Fault::kNotWrapped: return "not a wrapped value";
    case Fault::kBeyondLimits: return LimitText(limit_, asked_, allowed_);
  }
  return {};
}

bool StoredValue::Matches(const DigestBytes& password) const {
  // A faulty stored value raises an error rather than returning false, so it cannot be mistaken
  // for a wrong password.
  if (fault_ != Fault::kNone) platform::Raise(platform::kInvalidCall, FaultText());
  return wrapped_ ? VerifyWrapped(password, *wrappedDigest_, limits_) : SameDigest(password, *digest_);
}

}  // namespace digest
