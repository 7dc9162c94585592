// Passwords on their way to DigestBatch, as they come: add passwords (UTF-16 or UTF-8), and when
// the batch is full, or whenever the caller wants its results, digest them all in one call and
// take each one's outcome in the order added. Then the batch is wiped and fills again.
//
// A password is converted to the code page as it is added, into an arena that is wiped after every
// batch; an ASCII UTF-8 password in a code page that keeps ASCII is its own encoding and is
// digested in place (its bytes must stay until Digest). A password that fails (not UTF-8, too long)
// fails alone, with its reason in its outcome; the others are digested as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "digest/batch.h"
#include "digest/code_page.h"
#include "digest/digest_text.h"
#include "digest/engine.h"
#include "platform/error.h"

namespace digest {

struct BatchOperations;

enum class PasswordFault {
  None,
  NotUtf8,       // error 5
  TooManyUnits,  // error 6 before converting: more UTF-16 units than any code page fits (size)
  TooManyBytes,  // error 6: more than kMaxAppendCount bytes in the code page (size)
  Refused,       // the error the caller gave with AddRefused
};

struct PasswordOutcome {
  long tag = 0;            // the caller's number for the password (a line number, an index)
  std::int32_t error = 0;  // 0, or the run-time error number digesting it raises
  PasswordFault fault = PasswordFault::None;
  std::size_t size = 0;                 // TooManyUnits: UTF-16 units; TooManyBytes: bytes in the code page
  std::size_t replaced = 0;             // characters that had no bytes in the code page and became "?"
  std::string_view description;         // NotUtf8: what is wrong and at which byte (never the text);
                                        // valid during the Digest callback
  const BatchDigest* digest = nullptr;  // when error is 0; valid during the Digest callback
  std::string_view text;                // its 32 upper-case digits when error is 0, else empty;
                                        // valid during the Digest callback
};

class PasswordBatch {
 public:
  // Passwords one batch holds: enough that a call spends its time digesting, few enough that the
  // results stay in the cache.
  static constexpr std::size_t kMaxPasswords = 8192;

  // Error 5 for a code page that cannot be used or a path this CPU lacks.
  explicit PasswordBatch(std::int32_t codePage = kDefaultCodePage,
                         const InitialValues& initialValues = kSealtextInitialValues, BatchPath path = BatchPath::Auto);
  ~PasswordBatch();
  PasswordBatch(const PasswordBatch&) = delete;
  PasswordBatch& operator=(const PasswordBatch&) = delete;

  std::int32_t codePage() const { return codePage_.Number(); }
  // The conversion the batch uses, for counting its work.
  const AnsiCodePage& conversion() const { return codePage_; }
  BatchPath path() const;

  // Takes a password; its text may go as soon as this returns.
  void Add(std::u16string_view password, long tag);
  // Takes a password in UTF-8; `ascii` when the caller knows it is ASCII. An ASCII one may be
  // digested where it lies: its bytes must stay until Digest.
  void AddUtf8(std::span<const std::uint8_t> password, long tag, bool ascii = false) {
    // Most lines of the command: known to be ASCII, their own encoding, digested where they lie.
    if (ascii && asciiAsIs_ && password.size() <= static_cast<std::size_t>(kMaxAppendCount) && !Full()) {
      entries_.push_back({tag, 0, PasswordFault::None, 0});
      messages_.push_back(password);
      return;
    }
    AddUtf8Text(password, tag, ascii);
  }
  // A password that failed before it could be added, with its error number.
  void AddRefused(long tag, std::int32_t error);
  // Each Add on a Full() batch is error 5 (nothing is added).

  bool empty() const { return entries_.empty(); }
  // Passwords added since the last Digest.
  std::size_t size() const { return entries_.size(); }
  // Whether Digest must run before the next Add.
  bool Full() const { return entries_.size() == kMaxPasswords || kArenaSize - arenaUsed_ < kMaxAppendCount; }

  // Drops and wipes what was added since the last Digest, undigested.
  void Discard() noexcept { Clear(); }

  // Digests what was added since the last call and hands every password's outcome, in the order
  // added, to onOutcome(const PasswordOutcome&). Then wipes the batch, also when onOutcome throws.
  template <class OnOutcome>
  void Digest(OnOutcome&& onOutcome);
  // Digests what was added since the last call into one buffer: the digest text of the i-th
  // password added (32 upper-case digits) at texts[32 * i] and 0 at errors[i]; for one that failed,
  // 32 zero bytes and its error number. Then wipes the batch. Error 5, with nothing digested or
  // wiped, when either buffer is too small for what was added.
  void DigestTexts(std::span<char> texts, std::span<std::int32_t> errors);
  // Digests what was added since the last call as lines of text, in the order added: for each
  // password its 32 upper-case digits and "\n", for one that failed "\n" alone; and hands the
  // outcome of each password that failed or lost characters to onNoted(const PasswordOutcome&)
  // (its text empty), in order. Returns the length of the lines: lines must hold 33 characters a
  // password (error 5, nothing digested or wiped, when it does not). Then wipes the batch.
  template <class OnNoted>
  std::size_t DigestLines(std::span<char> lines, OnNoted&& onNoted);

 private:
  static constexpr std::size_t kArenaSize = std::size_t{1} << 20;

  void CheckRoom() const;
  void AddUtf8Text(std::span<const std::uint8_t> password, long tag, bool ascii);
  void AddBytes(std::span<const std::uint8_t> bytes, const PasswordOutcome& outcome);
  void AddFailed(const PasswordOutcome& outcome);
  void Push(const PasswordOutcome& outcome, std::span<const std::uint8_t> message);
  void Convert(std::u16string_view text, PasswordOutcome outcome);
  // Digests the passwords added and writes their texts at texts (32 characters each), or their
  // lines (33 each).
  void DigestAdded(char* texts, bool lines = false);
  // The outcome of entry i, whose text is `text`.
  PasswordOutcome OutcomeOf(std::size_t i, std::string_view text) const;
  void Clear() noexcept;
  // Wipes the batch when a digest call ends, however it ends.
  struct ClearOnExit {
    PasswordBatch& batch;
    ~ClearOnExit() { batch.Clear(); }
  };

  AnsiCodePage codePage_;
  InitialValues initialValues_;
  const BatchOperations* operations_;  // the path's, resolved once
  bool asciiAsIs_;
  // One password as the batch holds it: small, so that a batch of them stays in the cache; what
  // only some passwords have is in notes_.
  struct Entry {
    long tag;
    std::int32_t error;
    PasswordFault fault;
    std::uint32_t note;  // 1 + its index in notes_, or 0
  };
  struct Note {
    std::size_t size;
    std::size_t replaced;
    std::string description;
  };
  std::vector<Entry> entries_;
  std::size_t flagged_ = 0;  // entries that failed or have a note
  std::vector<Note> notes_;
  std::vector<std::span<const std::uint8_t>> messages_;
  std::vector<BatchDigest> results_;
  std::unique_ptr<std::uint8_t[]> arena_;  // converted passwords, wiped after every batch
  std::size_t arenaUsed_ = 0;
  std::unique_ptr<char[]> texts_;  // Digest's digest texts, wiped after every batch
  std::size_t textsWritten_ = 0;
};

inline PasswordOutcome PasswordBatch::OutcomeOf(std::size_t i, std::string_view text) const {
  const Entry& entry = entries_[i];
  const Note* note = entry.note != 0 ? &notes_[entry.note - 1] : nullptr;
  PasswordOutcome outcome;
  outcome.tag = entry.tag;
  outcome.error = entry.error;
  outcome.fault = entry.fault;
  outcome.size = note != nullptr ? note->size : 0;
  outcome.replaced = note != nullptr ? note->replaced : 0;
  outcome.description = note != nullptr ? std::string_view(note->description) : std::string_view();
  outcome.digest = entry.error == 0 ? &results_[i] : nullptr;
  outcome.text = text;
  return outcome;
}

template <class OnOutcome>
void PasswordBatch::Digest(OnOutcome&& onOutcome) {
  if (entries_.empty()) return;
  const ClearOnExit clear{*this};
  DigestAdded(texts_.get());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view text(texts_.get() + kDigestTextLength * i, kDigestTextLength);
    const PasswordOutcome outcome = OutcomeOf(i, entries_[i].error == 0 ? text : std::string_view());
    onOutcome(outcome);
  }
}

template <class OnNoted>
std::size_t PasswordBatch::DigestLines(std::span<char> lines, OnNoted&& onNoted) {
  if (lines.size() / kDigestLineLength < entries_.size()) {
    platform::Raise(platform::kInvalidCall, "The buffer is too small for the lines of the batch");
  }
  if (entries_.empty()) return 0;
  const ClearOnExit clear{*this};
  DigestAdded(lines.data(), true);
  if (flagged_ == 0) return kDigestLineLength * entries_.size();
  // Each line was written in its place; a failed one is its ending alone, which moves the lines
  // after it up.
  std::size_t end = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.error != 0 || entry.note != 0) {
      const PasswordOutcome outcome = OutcomeOf(i, {});
      onNoted(outcome);
    }
    if (entry.error != 0) {
      lines[end++] = '\n';
      continue;
    }
    if (end != kDigestLineLength * i)
      std::memmove(lines.data() + end, lines.data() + kDigestLineLength * i, kDigestLineLength);
    end += kDigestLineLength;
  }
  return end;
}

}  // namespace digest
