#include "digest/md5.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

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

// Passwords encoded and digested together; their byte copies are wiped before the next group.
constexpr std::size_t kBatchGroup = 256;

// The bytes of a group's short all-ASCII passwords, side by side in one buffer instead of a
// SensitiveBytes each (in a code page that keeps ASCII as is, such a password's bytes are its
// characters' codes). Wiped when the group is done, and when the call is left by an exception.
class AsciiBytes {
 public:
  // The longest password taken; every password of a group fits.
  static constexpr std::size_t kMaxSize = 64;

  AsciiBytes() = default;
  ~AsciiBytes() { Wipe(); }
  AsciiBytes(const AsciiBytes&) = delete;
  AsciiBytes& operator=(const AsciiBytes&) = delete;

  // Whether the text is ASCII and short enough to be taken.
  static bool Takes(std::u16string_view text) {
    if (text.size() > kMaxSize) return false;
    char16_t allBits = 0;
    for (const char16_t c : text) allBits |= c;
    return allBits < 0x80;
  }

  // Copies the text's codes in; the bytes stay where they are until Wipe.
  std::span<const std::uint8_t> Add(std::u16string_view text) {
    std::uint8_t* out = bytes_.data() + used_;
    std::copy(text.begin(), text.end(), out);
    used_ += text.size();
    return {out, text.size()};
  }

  void Wipe() noexcept {
    if (used_ > 0) explicit_bzero(bytes_.data(), used_);
    used_ = 0;
  }

 private:
  std::array<std::uint8_t, kBatchGroup * kMaxSize> bytes_;  // written before read, below used_
  std::size_t used_ = 0;
};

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
  SensitiveBytes bytes = TextToAnsiBytes(text);
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    platform::Raise(platform::kOverflow);
  }
  const auto count = static_cast<std::int32_t>(bytes.size());
  engine_.AppendBytes(count, bytes.bytes());
  bytes.Release();
  engine_.FinishDigest();
}

std::vector<SealtextResult> MD5::GetSealtextBatch(std::span<const std::u16string> Passwords, BatchPath path) {
  const std::vector<std::u16string_view> views(Passwords.begin(), Passwords.end());
  return GetSealtextBatch(std::span<const std::u16string_view>(views), path);
}

std::vector<SealtextResult> MD5::GetSealtextBatch(std::span<const std::u16string_view> Passwords, BatchPath path) {
  path = ResolveBatchPath(path);
  std::vector<SealtextResult> results(Passwords.size());
  const bool keepsAscii = codePage_.KeepsAscii();
  AsciiBytes ascii;
  // The other passwords' byte copies. Never more than a group: with this capacity none moves, so a
  // span of one taken at once stays valid while its group is digested.
  std::vector<SensitiveBytes> encoded;
  encoded.reserve(std::min(kBatchGroup, Passwords.size()));
  std::vector<std::span<const std::uint8_t>> messages;
  messages.reserve(std::min(kBatchGroup, Passwords.size()));
  std::vector<BatchDigest> digests;
  for (std::size_t first = 0; first < Passwords.size(); first += kBatchGroup) {
    const auto group = Passwords.subspan(first, std::min(kBatchGroup, Passwords.size() - first));
    ascii.Wipe();
    encoded.clear();
    messages.clear();
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (keepsAscii && AsciiBytes::Takes(group[i])) {
        messages.push_back(ascii.Add(group[i]));
        continue;
      }
      try {
        messages.push_back(encoded.emplace_back(TextToAnsiBytes(group[i])).bytes());
      } catch (const platform::RuntimeError& e) {
        messages.emplace_back();  // digested as nothing, then reported as the failure it was
        results[first + i].Error = e.number();
      }
    }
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
