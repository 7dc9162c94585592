/*
 * Puts the public desklets sealtext calls on top of the digest library: each forwards to
 * digest::MD5, the stored-value parser, the Argon2 wrapping or the line reader, and runs that work
 * inside Translated so that library errors and failed allocations reach callers as SealtextError.
 * Sealtext and SealtextStoredValue keep their digest objects in a Private struct behind a
 * unique_ptr, so their moves can be defaulted. A UTF-8 password is first turned into UTF-16 and
 * held in a Secret, then takes the same path as a UTF-16 one. The verify functions parse and
 * limit-check the stored value before any password is digested.
 */
#include <desklets/sealtext.h>
#include <desklets/secret.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "digest/digest_text.h"
#include "digest/line_reader.h"
#include "digest/md5.h"
#include "digest/stored_lines.h"
#include "digest/wrap.h"
#include "platform/error.h"
#include "platform/text.h"

namespace desklets {

namespace {

// Runs f and turns platform::RuntimeError into SealtextError with the same number and text, and
// std::bad_alloc into kOutOfMemory; any other exception passes through as it is. The return type
// is f's, so lambdas returning void work too.
template <class F>
auto Translated(F f) {
  try {
    return f();
  } catch (const platform::RuntimeError& e) {
    throw SealtextError(e.number(), e.what());
  } catch (const std::bad_alloc&) {
    throw SealtextError(platform::kOutOfMemory, "Out of memory");
  }
}

// A UTF-8 password as UTF-16. Error 5 for invalid UTF-8, without quoting it.
std::u16string Utf16Of(std::string_view utf8) {
  // Only the error number is kept; the library's description is replaced by a fixed text.
  try {
    return platform::FromUtf8(utf8);
  } catch (const platform::RuntimeError& e) {
    throw SealtextError(e.number(), "The password is not valid UTF-8");
  }
}

// Every malformed-input path here raises kInvalidCall (error 5) with a fixed description.
[[noreturn]] void Malformed(const char* what) { throw SealtextError(platform::kInvalidCall, what); }

}  // namespace

SealtextError::SealtextError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

SealtextLimitError::SealtextLimitError(const char* limit, std::uint32_t asked, std::uint32_t allowed,
                                       const std::string& description)
    : SealtextError(platform::kInvalidCall, description), limit_(limit), asked_(asked), allowed_(allowed) {}

std::optional<SealtextDigest> parseSealtext(std::string_view text) noexcept { return digest::ParseDigestText(text); }

std::string sealtextText(const SealtextDigest& digest) { return digest::DigestText(digest); }

bool sameSealtext(const SealtextDigest& a, const SealtextDigest& b) noexcept { return digest::SameDigest(a, b); }

struct Sealtext::Private {
  explicit Private(int codePage) : md5(codePage) {}
  digest::MD5 md5;
};

// Building Private, including the MD5 for the code page, goes through Translated, so an unusable
// code page reaches the caller as SealtextError.
Sealtext::Sealtext(int codePage) : d(Translated([codePage] { return std::make_unique<Private>(codePage); })) {}
Sealtext::~Sealtext() = default;
Sealtext::Sealtext(Sealtext&&) noexcept = default;
Sealtext& Sealtext::operator=(Sealtext&&) noexcept = default;

std::u16string Sealtext::digest(std::u16string_view password) {
  const std::string text = Translated([&] { return sealtextText(d->md5.GetDigest(password)); });
  // The digest text is hexadecimal digits, all ASCII, so widening each char to char16_t gives its
  // UTF-16 form.
  return std::u16string(text.begin(), text.end());
}

std::string Sealtext::digestUtf8(std::string_view password) {
  // The conversion stays outside Translated because Utf16Of raises its own SealtextError.
  const Secret<std::u16string> text(Utf16Of(password));
  return Translated([&] { return sealtextText(d->md5.GetDigest(*text)); });
}

std::vector<SealtextOutcome> Sealtext::digestMany(std::span<const std::u16string_view> passwords) {
  std::vector<digest::SealtextResult> results = Translated([&] { return d->md5.GetSealtextBatch(passwords); });
  std::vector<SealtextOutcome> outcomes(results.size());
  // Each result's text is moved into the outcome, with its error number beside it.
  for (std::size_t i = 0; i < results.size(); ++i) outcomes[i] = {std::move(results[i].Text), results[i].Error};
  return outcomes;
}

void Sealtext::digestMany(std::span<const std::u16string_view> passwords, std::span<char> texts,
                          std::span<int> errors) {
  Translated([&] { d->md5.GetSealtextBatch(passwords, texts, errors); });
}

void Sealtext::digestManyUtf8(std::span<const std::string_view> passwords, std::span<char> texts,
                              std::span<int> errors) {
  Translated([&] { d->md5.GetSealtextBatchUtf8(passwords, texts, errors); });
}

std::u16string sealtext(std::u16string_view password) { return Sealtext().digest(password); }

std::string wrapSealtext(std::string_view storedDigest, const WrapParameters& parameters) {
  const auto digest = digest::ParseDigestText(storedDigest);
  // The stored digest is parsed before any Argon2 work, so a malformed one is error 5 whatever the
  // parameters.
  if (!digest) Malformed("The stored digest is not 32 hexadecimal digits");
  return Translated([&] {
    return digest::WrapDigest(*digest, {parameters.memoryKiB, parameters.iterations, parameters.parallelism});
  });
}

std::string wrapSealtext(std::string_view storedDigest, const WrapParameters& parameters,
                         const std::array<std::uint8_t, 16>& salt) {
  const auto digest = digest::ParseDigestText(storedDigest);
  if (!digest) Malformed("The stored digest is not 32 hexadecimal digits");
  return Translated([&] {
    // Same as the overload above but with the caller's salt; WrappedText formats the result.
    return digest::WrappedText(digest::WrapDigestWithSalt(
        *digest, {parameters.memoryKiB, parameters.iterations, parameters.parallelism}, salt));
  });
}

bool isWrappedSealtext(std::string_view stored) noexcept { return digest::IsWrapped(stored); }

std::optional<WrappedSealtext> parseWrappedSealtext(std::string_view stored) noexcept {
  const std::optional<digest::WrappedDigest> wrapped = digest::ParseWrapped(stored);
  if (!wrapped) return std::nullopt;
  const digest::Argon2Parameters& p = wrapped->parameters;
  // The library's parameters are copied field by field into the public type.
  return WrappedSealtext{{p.memoryKiB, p.iterations, p.parallelism}, wrapped->salt, wrapped->hash};
}

struct SealtextStoredValue::Private {
  Private(std::string_view text, const WrapLimits& limits, bool wrappedOnly) : value(text, limits, wrappedOnly) {}
  digest::StoredValue value;
};

SealtextStoredValue::SealtextStoredValue(std::string_view stored, const WrapLimits& limits, bool wrappedOnly)
    : d(Translated([&] { return std::make_unique<Private>(stored, limits, wrappedOnly); })) {
  const digest::StoredValue& value = d->value;
  // A value beyond the limits raises SealtextLimitError, which names the limit and carries the
  // asked and allowed numbers.
  if (value.fault() == digest::StoredValue::Fault::kBeyondLimits) {
    throw SealtextLimitError(value.limit(), value.asked(), value.allowed(), value.FaultText());
  }
  if (value.fault() != digest::StoredValue::Fault::kNone) Malformed(value.FaultText().c_str());
}

SealtextStoredValue::~SealtextStoredValue() = default;
SealtextStoredValue::SealtextStoredValue(SealtextStoredValue&&) noexcept = default;
SealtextStoredValue& SealtextStoredValue::operator=(SealtextStoredValue&&) noexcept = default;

bool SealtextStoredValue::isWrapped() const noexcept { return d->value.wrapped(); }

bool Sealtext::verify(std::u16string_view password, const SealtextStoredValue& stored) {
  return Translated([&] {
    // The computed digest is held in a Secret while Matches compares it with the parsed stored
    // value.
    const Secret<digest::DigestBytes> computed(d->md5.GetDigest(password));
    return stored.d->value.Matches(*computed);
  });
}

bool Sealtext::verifyUtf8(std::string_view password, const SealtextStoredValue& stored) {
  const Secret<std::u16string> text(Utf16Of(password));
  return verify(*text, stored);
}

bool verifySealtext(std::u16string_view password, std::string_view stored, int codePage) {
  return verifySealtext(password, stored, codePage, WrapLimits{});
}

bool verifySealtext(std::u16string_view password, std::string_view stored, int codePage, const WrapLimits& limits) {
  // The stored value is checked first: a malformed one is error 5 whatever the password, and one
  // beyond the limits is refused before anything is allocated.
  const SealtextStoredValue value(stored, limits);
  // A new Sealtext per call, so each call builds its MD5 for codePage.
  return Sealtext(codePage).verify(password, value);
}

bool verifySealtextUtf8(std::string_view password, std::string_view stored, int codePage) {
  return verifySealtextUtf8(password, stored, codePage, WrapLimits{});
}

bool verifySealtextUtf8(std::string_view password, std::string_view stored, int codePage, const WrapLimits& limits) {
  const Secret<std::u16string> text(Utf16Of(password));
  return verifySealtext(*text, stored, codePage, limits);
}

void setWrapAllocator(void* (*allocate)(std::size_t bytes), void (*release)(void* memory, std::size_t bytes)) noexcept {
  digest::SetArgon2Allocator(allocate, release);
}

void setWrapStopCheck(bool (*stopRequested)()) noexcept { digest::SetArgon2StopCheck(stopRequested); }

std::vector<SealtextStoredLine> readStoredSealtexts(std::string_view text, long firstLine, bool fileStart) {
  // Every line gets a number from firstLine up, and none may pass the largest long: the text has
  // at most one line per byte, and is counted only when that many could pass it.
  constexpr long kLastNumber = std::numeric_limits<long>::max();
  if (firstLine < 1) throw SealtextError(platform::kInvalidCall, "The first line number must be 1 or more");
  // Lines are numbered from firstLine to firstLine + lines - 1, and there are never more lines
  // than bytes, so counting is needed only when the size passes kLastNumber - firstLine. With
  // firstLine = kLastNumber - 2, "a\nb\nc" has 3 lines and its last is kLastNumber, which is
  // allowed; "a\nb\nc\nd" has 4 lines and is refused.
  if (text.size() > static_cast<unsigned long>(kLastNumber - firstLine)) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                       (text.empty() || text.back() == '\n' ? 0 : 1);
    if (lines > 0 && lines - 1 > static_cast<unsigned long>(kLastNumber - firstLine)) {
      throw SealtextError(platform::kInvalidCall, "The lines cannot be numbered from " + std::to_string(firstLine) +
                                                      ": the last would be past " + std::to_string(kLastNumber));
    }
  }
  // A line longer than kMaxDigestLine comes back refused, and ParseStoredLine makes it malformed.
  digest::LineReader reader({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, firstLine, fileStart,
                            digest::kMaxDigestLine);
  std::vector<SealtextStoredLine> lines;
  digest::LineReader::Line line;
  while (true) {
    // The inner loop takes the lines the reader has; Fill gets more until the reader has ended.
    // Empty lines match neither branch and are left out.
    while (reader.Next(line)) {
      const digest::StoredLine stored = digest::ParseStoredLine(line);
      if (stored.kind == digest::StoredLine::Kind::Digest)
        lines.push_back({line.number, digest::StoredLineId(stored, line.number), stored.digest, {}});
      else if (stored.kind == digest::StoredLine::Kind::Malformed) lines.push_back({line.number, {}, {}, stored.fault});
    }
    if (reader.ended()) return lines;
    reader.Fill();
  }
}

}  // namespace desklets
