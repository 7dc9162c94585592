#include "digest/engine.h"

#include <desklets/secret.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/error.h"

namespace digest {

namespace {

// 1 byte end marker :: 0-63 zero bytes :: 8 byte length, so the pad is at most 64 bytes.
constexpr std::array<std::uint8_t, 64> kPad = {0x80};

}  // namespace

void Engine::StartDigest() {
  ByteTotal_ = 0;
  for (std::size_t k = 0; k < ChainWords_.size(); ++k) ChainWords_[k] = WordFromUnsigned(initialValues_[k]);
}

void Engine::WipeBlockBuffer() noexcept { desklets::wipeSecret(BlockBuffer_.data(), BlockBuffer_.size()); }

void Engine::AppendBytes(std::int32_t count, std::span<const std::uint8_t> bytes) {
  if (count < 0) platform::Raise(platform::kInvalidCall, "AppendBytes: negative byte count");
  std::int32_t index = ByteTotal_ % 64;
  const std::int32_t room = 64 - index;
  if (count > std::numeric_limits<std::int32_t>::max() - ByteTotal_) platform::Raise(platform::kOverflow);
  ByteTotal_ += count;
  if (count > kMaxAppendCount) platform::Raise(platform::kOverflow);
  if (static_cast<std::size_t>(count) > bytes.size()) platform::Raise(platform::kSubscriptOutOfRange);

  std::int32_t i = 0;
  if (count >= room) {
    std::copy_n(bytes.begin(), room, BlockBuffer_.begin() + index);
    CompressBlock(BlockBuffer_);
    // Whole blocks are compressed where they stand; the buffer then takes the last of them, so
    // that it holds the same bytes as if each block had passed through it.
    for (i = room; i + 64 <= count; i += 64) CompressBlock(bytes.subspan(i).first<64>());
    if (i > room) std::copy_n(bytes.begin() + (i - 64), 64, BlockBuffer_.begin());
    index = 0;
  }
  std::copy(bytes.begin() + i, bytes.begin() + count, BlockBuffer_.begin() + index);
}

void Engine::RestoreState(const State& state) {
  if (state.ByteTotal < 0) platform::Raise(platform::kInvalidCall, "RestoreState: negative byte total");
  ChainWords_ = state.ChainWords;
  ByteTotal_ = state.ByteTotal;
  BlockBuffer_ = state.BlockBuffer;
}

void Engine::FinishDigest() {
  if (ByteTotal_ > kMaxFinishByteTotal) platform::Raise(platform::kOverflow);
  const Word bits = WordFromUnsigned(ByteTotal_ * 8.0);
  const std::int32_t index = ByteTotal_ % 64;
  const std::int32_t padLength = index < 56 ? 56 - index : 120 - index;
  AppendBytes(padLength, kPad);
  const std::array<std::uint8_t, 8> lengthField = {static_cast<std::uint8_t>(bits),
                                                   static_cast<std::uint8_t>(bits >> 8),
                                                   static_cast<std::uint8_t>(bits >> 16),
                                                   static_cast<std::uint8_t>(bits >> 24),
                                                   0,
                                                   0,
                                                   0,
                                                   0};
  AppendBytes(8, lengthField);
}

Word FoldAndRound(double value) {
  if (!(value >= 0 && value < 4294967296.0)) platform::Raise(platform::kOverflow);
  if (value > 2147483647.0) value -= 4294967296.0;
  // The original conversion is to a signed 32-bit integer, so a fraction that rounds past the
  // signed range overflows even though the unsigned value would fit.
  const double rounded = std::nearbyint(value);
  if (rounded < -2147483648.0 || rounded > 2147483647.0) platform::Raise(platform::kOverflow);
  return static_cast<Word>(static_cast<std::int32_t>(rounded));
}

void RaiseSubscriptOutOfRange() { platform::Raise(platform::kSubscriptOutOfRange); }

}  // namespace digest
