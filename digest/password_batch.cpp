/*
 * Gathers passwords as byte messages and then digests them all together through the batch
 * operations of one path. Each Add, AddUtf8Text or AddRefused call pushes one entry and one
 * message at the same index. ASCII passwords in a code page that keeps ASCII are narrowed into the
 * arena or, from UTF-8, pointed to where they lie. Other passwords are encoded into the arena. A
 * failure is pushed with an empty message and keeps its error. DigestTexts writes one text and one
 * error per entry and then empties the batch; Clear wipes only the parts that were used.
 */
#include "digest/password_batch.h"

#include <desklets/secret.h>

#include <algorithm>
#include <string>

#include "digest/batch_operations.h"
#include "platform/error.h"
#include "platform/text.h"

namespace digest {

namespace {

// ORing every byte leaves the high bit set only if some byte is 0x80 or above; an empty span
// counts as ASCII.
bool IsAscii(std::span<const std::uint8_t> bytes) {
  std::uint8_t allBits = 0;
  for (const std::uint8_t b : bytes) allBits |= b;
  return allBits < 0x80;
}

// The UTF-16 units that well-formed UTF-8 bytes decode to: one for every byte that starts a
// character, two for a four-byte one. Counted before decoding, so that a text too long for any
// code page is refused without being decoded and converted.
std::size_t Utf16Units(std::span<const std::uint8_t> bytes) {
  std::size_t units = 0;
  // Continuation bytes (10xxxxxx) add nothing. F0 9F 98 80 gives 1 + 1 + 0 + 0 = 2 units, and C3
  // A9 gives 1 + 0 = 1.
  for (const std::uint8_t b : bytes) units += static_cast<std::size_t>((b & 0xC0) != 0x80) + (b >= 0xF0);
  return units;
}

}  // namespace

PasswordBatch::PasswordBatch(std::int32_t codePage, const InitialValues& initialValues, BatchPath path)
    : codePage_(codePage),
      initialValues_(initialValues),
      operations_(&BatchOperationsFor(path)),
      asciiAsIs_(codePage_.KeepsAscii()),
      arena_(std::make_unique_for_overwrite<std::uint8_t[]>(kArenaSize)),
      texts_(std::make_unique_for_overwrite<char[]>(kDigestTextLength * kMaxPasswords)) {
  // Reserved so that up to kMaxPasswords entries go in without reallocating. results_ is sized in
  // full so that DigestAdded can take its first entries_.size() slots as a span.
  entries_.reserve(kMaxPasswords);
  messages_.reserve(kMaxPasswords);
  results_.resize(kMaxPasswords);
}

PasswordBatch::~PasswordBatch() { Clear(); }

BatchPath PasswordBatch::path() const { return operations_->path; }

void PasswordBatch::CheckRoom() const {
  // The caller must digest a full batch before adding more; adding to it raises instead.
  if (Full()) platform::Raise(platform::kInvalidCall, "A full batch of passwords takes no more before it is digested");
}

void PasswordBatch::AddBytes(std::span<const std::uint8_t> bytes, const PasswordOutcome& outcome) {
  // A password over the limit fails alone with kOverflow, and its size goes into the note; the
  // rest of the batch goes on.
  if (bytes.size() > static_cast<std::size_t>(kMaxAppendCount)) {
    PasswordOutcome failed = outcome;
    failed.error = platform::kOverflow;
    failed.fault = PasswordFault::TooManyBytes;
    failed.size = bytes.size();
    AddFailed(failed);
    return;
  }
  Push(outcome, bytes);
}

void PasswordBatch::AddFailed(const PasswordOutcome& outcome) {
  Push(outcome, {});  // digested as nothing; its outcome keeps the error
}

void PasswordBatch::Push(const PasswordOutcome& outcome, std::span<const std::uint8_t> message) {
  std::uint32_t note = 0;
  // A note is kept only when there is something to report. Its number counts from 1, so 0 means
  // none.
  if (outcome.size != 0 || outcome.replaced != 0 || !outcome.description.empty()) {
    notes_.push_back({outcome.size, outcome.replaced, std::string(outcome.description)});
    note = static_cast<std::uint32_t>(notes_.size());
  }
  entries_.push_back({outcome.tag, outcome.error, outcome.fault, note});
  messages_.push_back(message);
  // flagged_ counts the entries that carry an error or a note.
  if (outcome.error != 0 || note != 0) ++flagged_;
}

void PasswordBatch::Add(std::u16string_view password, long tag) {
  CheckRoom();
  if (asciiAsIs_ && password.size() <= static_cast<std::size_t>(kMaxAppendCount)) {
    // Most passwords: ASCII, their bytes are their units. Full() leaves room for this many.
    std::uint8_t* out = arena_.get() + arenaUsed_;
    // One byte is written for each unit. The call fails at the first unit beyond ASCII, and then
    // arenaUsed_ is not advanced, so the same bytes are reused.
    if (operations_->narrowAscii(password, out)) {
      arenaUsed_ += password.size();
      entries_.push_back({tag, 0, PasswordFault::None, 0});
      messages_.push_back({out, password.size()});
      return;
    }
    desklets::wipeSecret(out, password.size());  // what it wrote before it met a character beyond ASCII
  }
  PasswordOutcome outcome;
  outcome.tag = tag;
  // Too long in any code page: refused before Convert spends time encoding it.
  if (password.size() > MaxUnitsFor(kMaxAppendCount)) {
    outcome.error = platform::kOverflow;
    outcome.fault = PasswordFault::TooManyUnits;
    outcome.size = password.size();
    AddFailed(outcome);
    return;
  }
  Convert(password, outcome);
}

void PasswordBatch::AddUtf8Text(std::span<const std::uint8_t> password, long tag, bool ascii) {
  CheckRoom();
  // The message points at the caller's bytes, which must stay in place until the batch is
  // digested. ascii spares the scan when the caller already knows.
  if (asciiAsIs_ && password.size() <= static_cast<std::size_t>(kMaxAppendCount) && (ascii || IsAscii(password))) {
    // Most passwords: their own encoding, digested where they lie.
    entries_.push_back({tag, 0, PasswordFault::None, 0});
    messages_.push_back(password);
    return;
  }
  PasswordOutcome outcome;
  outcome.tag = tag;
  if (asciiAsIs_ && IsAscii(password)) {
    AddBytes(password, outcome);  // refused there, by its size
    return;
  }
  // Counted before decoding, so an oversized text is never decoded.
  if (const std::size_t units = Utf16Units(password); units > MaxUnitsFor(kMaxAppendCount)) {
    outcome.error = platform::kOverflow;
    outcome.fault = PasswordFault::TooManyUnits;
    outcome.size = units;
    AddFailed(outcome);
    return;
  }
  desklets::Secret<std::u16string> text;
  try {
    *text = platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(password.data()), password.size()));
  } catch (const platform::RuntimeError& e) {
    // A decoding failure fails this password alone, with the exception's number and message.
    outcome.error = e.number();
    outcome.fault = PasswordFault::NotUtf8;
    outcome.description = e.what();
    AddFailed(outcome);
    return;
  }
  Convert(*text, outcome);
}

// Keeps the slot of a password rejected before it was read, so each result still lines up with its
// tag.
void PasswordBatch::AddRefused(long tag, std::int32_t error) {
  CheckRoom();
  PasswordOutcome outcome;
  outcome.tag = tag;
  outcome.error = error;
  outcome.fault = PasswordFault::Refused;
  AddFailed(outcome);
}

// outcome comes by value so that Encode can record the count of replaced characters in it.
void PasswordBatch::Convert(std::u16string_view text, PasswordOutcome outcome) {
  SensitiveBytes converted = codePage_.Encode(text, &outcome.replaced);
  if (converted.size() > static_cast<std::size_t>(kMaxAppendCount)) {
    AddBytes(converted.bytes(), outcome);  // refused there, by its size
    return;
  }
  std::uint8_t* out = arena_.get() + arenaUsed_;
  std::copy(converted.bytes().begin(), converted.bytes().end(), out);
  arenaUsed_ += converted.size();
  AddBytes({out, converted.size()}, outcome);
}

void PasswordBatch::DigestTexts(std::span<char> texts, std::span<std::int32_t> errors) {
  // Checked before anything is written.
  if (texts.size() / kDigestTextLength < entries_.size() || errors.size() < entries_.size()) {
    platform::Raise(platform::kInvalidCall, "The buffers are too small for the passwords of the batch");
  }
  if (entries_.empty()) return;
  const ClearOnExit clear{*this};
  DigestAdded(texts.data());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    errors[i] = entries_[i].error;
    if (entries_[i].error != 0) std::fill_n(texts.data() + kDigestTextLength * i, kDigestTextLength, '\0');
  }
}

void PasswordBatch::DigestAdded(char* texts, bool lines) {
  const std::span<BatchDigest> results(results_.data(), entries_.size());
  // digest returns how many entries failed, and the loop runs only when that count is nonzero. An
  // entry that already had an error keeps it. flagged_ grows only for an entry that a note had not
  // already counted.
  const std::size_t failed = operations_->digest(messages_, results, initialValues_);
  for (std::size_t i = 0; failed != 0 && i < entries_.size(); ++i) {
    if (entries_[i].error != 0 || results[i].Error == 0) continue;
    entries_[i].error = results[i].Error;
    if (entries_[i].note == 0) ++flagged_;
  }
  // Records how many texts went into texts_, so that Clear wipes only those.
  if (!lines && texts == texts_.get()) textsWritten_ = results.size();
  // The callers made room for every password's text or line.
  if (lines) operations_->writeLines(results, texts);
  else operations_->writeTexts(results, texts);
}

void PasswordBatch::Clear() noexcept {
  desklets::wipeSecret(arena_.get(), arenaUsed_);
  desklets::wipeSecret(results_.data(), entries_.size() * sizeof(BatchDigest));
  desklets::wipeSecret(texts_.get(), textsWritten_ * kDigestTextLength);
  textsWritten_ = 0;
  arenaUsed_ = 0;
  entries_.clear();
  flagged_ = 0;
  notes_.clear();
  messages_.clear();
}

}  // namespace digest
