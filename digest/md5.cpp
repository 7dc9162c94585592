#include "digest/md5.h"

#include <desklets/secret.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/error.h"

namespace digest {

namespace {

// Each byte value's two upper-case hexadecimal digits, as they lie in a UTF-16 text: one 4-byte
// copy writes both.
constexpr auto kHexPairs = [] {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::array<std::array<char16_t, 2>, 256> pairs{};
  for (std::size_t b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
  return pairs;
}();
static_assert(sizeof kHexPairs[0] == 4);

}  // namespace

MD5::MD5(std::int32_t codePage, const InitialValues& initialValues)
    : codePage_(codePage), initialValues_(initialValues), engine_(initialValues) {}

std::u16string MD5::GetSealtext(const std::u16string& Password) { return DigestOfText(Password); }

DigestBytes MD5::GetDigest(std::u16string_view password) {
  RunDigest(password);
  const DigestBytes digest = DigestBytesOf(engine_.ChainWords());
  engine_.StartDigest();  // the chaining words keep no copy of it
  return digest;
}

std::u16string MD5::DigestOfText(std::u16string_view text) {
  RunDigest(text);
  return StateToHex();
}

void MD5::RunDigest(std::u16string_view text) {
  // The password's bytes pass through the block buffer; they leave with the call, failed or not.
  struct WipeOnExit {
    Engine& engine;
    ~WipeOnExit() { engine.WipeBlockBuffer(); }
  } wipe{engine_};
  engine_.StartDigest();
  // Too long in any code page: refused before the conversion spends time on it.
  if (text.size() > MaxUnitsFor(kMaxAppendCount)) platform::Raise(platform::kOverflow);
  SensitiveBytes bytes = TextToAnsiBytes(text);
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    platform::Raise(platform::kOverflow);
  }
  const auto count = static_cast<std::int32_t>(bytes.size());
  engine_.AppendBytes(count, bytes.bytes());
  bytes.Release();
  engine_.FinishDigest();
}

PasswordBatch& MD5::BatchFor(BatchPath path) {
  path = ResolveBatchPath(path);
  if (!batch_ || batch_->path() != path)
    batch_ = std::make_unique<PasswordBatch>(codePage_.Number(), initialValues_, path);
  return *batch_;
}

template <class Text>
void MD5::BatchIntoBuffer(std::span<const Text> passwords, std::span<char> texts, std::span<std::int32_t> errors,
                          BatchPath path) {
  if (texts.size() / kDigestTextLength < passwords.size() || errors.size() < passwords.size()) {
    platform::Raise(platform::kInvalidCall, "The buffers are too small for the passwords");
  }
  PasswordBatch& batch = BatchFor(path);
  // Nothing of this call stays in the batch, however it ends.
  struct DiscardOnExit {
    PasswordBatch& batch;
    ~DiscardOnExit() { batch.Discard(); }
  } discard{batch};
  std::size_t first = 0;  // the first password in the batch
  const auto digest = [&](std::size_t end) {
    batch.DigestTexts(texts.subspan(kDigestTextLength * first, kDigestTextLength * (end - first)),
                      errors.subspan(first, end - first));
    first = end;
  };
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    if (batch.Full()) digest(i);
    if constexpr (std::is_same_v<Text, std::string_view>) {
      batch.AddUtf8({reinterpret_cast<const std::uint8_t*>(passwords[i].data()), passwords[i].size()},
                    static_cast<long>(i));
    } else {
      batch.Add(std::u16string_view(passwords[i]), static_cast<long>(i));
    }
  }
  digest(passwords.size());
}

// The texts go through a small buffer on the stack a slice at a time, so that they are still in
// the cache when the strings are made.
template <class Text>
std::vector<SealtextResult> MD5::BatchResults(std::span<const Text> passwords, BatchPath path) {
  constexpr std::size_t kSlice = 256;
  std::vector<SealtextResult> results(passwords.size());
  desklets::Secret<std::array<char, kDigestTextLength * kSlice>> texts;
  std::array<std::int32_t, kSlice> errors;
  for (std::size_t first = 0; first < passwords.size(); first += kSlice) {
    const std::size_t size = std::min(kSlice, passwords.size() - first);
    BatchIntoBuffer(passwords.subspan(first, size), *texts, errors, path);
    for (std::size_t i = 0; i < size; ++i) {
      SealtextResult& result = results[first + i];
      result.Error = errors[i];
      if (result.Error != 0) continue;
      const char* text = texts->data() + kDigestTextLength * i;
      result.Text.assign(text, text + kDigestTextLength);
    }
  }
  return results;
}

std::vector<SealtextResult> MD5::GetSealtextBatch(std::span<const std::u16string> Passwords, BatchPath path) {
  return BatchResults(Passwords, path);
}

std::vector<SealtextResult> MD5::GetSealtextBatch(std::span<const std::u16string_view> Passwords, BatchPath path) {
  return BatchResults(Passwords, path);
}

void MD5::GetSealtextBatch(std::span<const std::u16string_view> Passwords, std::span<char> Texts,
                           std::span<std::int32_t> Errors, BatchPath path) {
  BatchIntoBuffer(Passwords, Texts, Errors, path);
}

void MD5::GetSealtextBatch(std::span<const std::u16string> Passwords, std::span<char> Texts,
                           std::span<std::int32_t> Errors, BatchPath path) {
  BatchIntoBuffer(Passwords, Texts, Errors, path);
}

void MD5::GetSealtextBatchUtf8(std::span<const std::string_view> Passwords, std::span<char> Texts,
                               std::span<std::int32_t> Errors, BatchPath path) {
  BatchIntoBuffer(Passwords, Texts, Errors, path);
}

SensitiveBytes MD5::TextToAnsiBytes(std::u16string_view text) { return codePage_.Encode(text); }

// The bytes of the word from the least significant up, each as two upper-case digits.
void MD5::WordToHex(Word w, std::span<char16_t, 8> text) {
  for (std::size_t k = 0; k < 4; ++k) {
    std::memcpy(text.data() + 2 * k, kHexPairs[static_cast<std::uint8_t>(w >> (8 * k))].data(), 4);
  }
}

std::u16string MD5::StateToHex() const { return WordsToHex(engine_.ChainWords()); }

std::u16string MD5::WordsToHex(const std::array<Word, 4>& words) {
  std::array<char16_t, 32> hex;
  for (std::size_t k = 0; k < 4; ++k) WordToHex(words[k], std::span(hex).subspan(8 * k).first<8>());
  return {hex.data(), hex.size()};
}

}  // namespace digest
