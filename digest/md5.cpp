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

}  // namespace

MD5::MD5(std::int32_t codePage, const InitialValues& initialValues)
    : codePage_(codePage), engine_(initialValues) {}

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

SensitiveBytes MD5::TextToAnsiBytes(const std::u16string& text) { return codePage_.Encode(text); }

// The bytes of the word from the least significant up, each as two upper-case digits.
void MD5::WordToHex(Word w, std::span<char16_t, 8> text) {
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& pair = kHexPairs[static_cast<std::uint8_t>(w >> (8 * k))];
    std::copy(pair.begin(), pair.end(), text.begin() + static_cast<std::ptrdiff_t>(2 * k));
  }
}

std::u16string MD5::StateToHex() const {
  std::u16string hex(32, u'0');
  for (std::size_t k = 0; k < 4; ++k) WordToHex(engine_.ChainWords()[k], std::span(hex).subspan(8 * k).first<8>());
  return hex;
}

}  // namespace digest
