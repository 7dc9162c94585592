#include "digest/md5.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/error.h"

namespace digest {

namespace {

// Each byte value's two upper-case hexadecimal digits.
constexpr auto kHexPairs = [] {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::array<std::array<char16_t, 2>, 256> pairs{};
  for (std::size_t b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
  return pairs;
}();

// Passwords encoded and digested together; their byte copies are wiped before the next group.
constexpr std::size_t kBatchGroup = 256;

}  // namespace

MD5::MD5(std::int32_t codePage, const InitialValues& initialValues)
    : codePage_(codePage), initialValues_(initialValues), engine_(initialValues) {}

std::u16string MD5::GetSealtext(const std::u16string& Password) { return DigestOfText(Password); }

std::u16string MD5::DigestOfText(const std::u16string& text) {
  // The password's bytes pass through the block buffer; they leave with the call, failed or not.
  struct WipeOnExit {
    Engine& engine;
    ~WipeOnExit() { engine.WipeBlockBuffer(); }
  } wipe{engine_};
  engine_.StartDigest();
  SensitiveBytes bytes = TextToAnsiBytes(text);
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    platform::Raise(platform::kOverflow);
  }
  const auto count = static_cast<std::int32_t>(bytes.size());
  engine_.AppendBytes(count, bytes.bytes());
  bytes.Release();
  engine_.FinishDigest();
  return StateToHex();
}

std::vector<SealtextResult> MD5::GetSealtextBatch(std::span<const std::u16string> Passwords, BatchPath path) {
  path = ResolveBatchPath(path);
  std::vector<SealtextResult> results(Passwords.size());
  std::vector<SensitiveBytes> bytes;
  bytes.reserve(std::min(kBatchGroup, Passwords.size()));
  std::vector<std::span<const std::uint8_t>> messages;
  std::vector<BatchDigest> digests;
  for (std::size_t first = 0; first < Passwords.size(); first += kBatchGroup) {
    const auto group = Passwords.subspan(first, std::min(kBatchGroup, Passwords.size() - first));
    bytes.clear();
    messages.clear();
    for (std::size_t i = 0; i < group.size(); ++i) {
      try {
        bytes.push_back(TextToAnsiBytes(group[i]));
      } catch (const platform::RuntimeError& e) {
        bytes.emplace_back();  // digested as nothing, then reported as the failure it was
        results[first + i].Error = e.number();
      }
    }
    // Short byte copies live inside their SensitiveBytes: the spans are taken once none moves.
    for (const SensitiveBytes& copy : bytes) messages.push_back(copy.bytes());
    digests.resize(group.size());
    DigestBatch(messages, digests, initialValues_, path);
    for (std::size_t i = 0; i < group.size(); ++i) {
      SealtextResult& result = results[first + i];
      if (result.Error == 0) result.Error = digests[i].Error;
      if (result.Error == 0) result.Text = WordsToHex(digests[i].ChainWords);
    }
  }
  return results;  // the byte copies wipe themselves as they go
}

SensitiveBytes MD5::TextToAnsiBytes(const std::u16string& text) { return codePage_.Encode(text); }

// The bytes of the word from the least significant up, each as two upper-case digits.
void MD5::WordToHex(Word w, std::span<char16_t, 8> text) {
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& pair = kHexPairs[static_cast<std::uint8_t>(w >> (8 * k))];
    std::copy(pair.begin(), pair.end(), text.begin() + static_cast<std::ptrdiff_t>(2 * k));
  }
}

std::u16string MD5::StateToHex() const { return WordsToHex(engine_.ChainWords()); }

std::u16string MD5::WordsToHex(const std::array<Word, 4>& words) {
  std::u16string hex(32, u'0');
  for (std::size_t k = 0; k < 4; ++k) WordToHex(words[k], std::span(hex).subspan(8 * k).first<8>());
  return hex;
}

}  // namespace digest
