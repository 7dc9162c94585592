#include "digest/batch.h"

#include <desklets/secret.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "digest/digest_text.h"
#include "digest/lanes.h"
#include "platform/error.h"

namespace digest {

namespace {

void DigestScalar(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                  const InitialValues& initialValues) {
  Engine engine(initialValues);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto message = messages[i];
    if (message.size() > static_cast<std::size_t>(kMaxAppendCount)) {
      results[i] = {{}, platform::kOverflow};
      continue;
    }
    engine.StartDigest();
    engine.AppendBytes(static_cast<std::int32_t>(message.size()), message);
    engine.FinishDigest();
    results[i] = {engine.ChainWords(), 0};
  }
  engine.WipeBlockBuffer();
}

#if DESKLETS_DIGEST_LANES

using Kernel = void (*)(std::uint32_t* state, const std::uint32_t* words);
using ShortDigester = void (*)(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                               const std::uint32_t* initialWords);

// Feeds L lanes one block each per kernel call with the messages of more than one block (the
// short ones go their own quicker way). A lane takes the next message as soon as its last one is
// done, so messages of any mix of lengths keep the lanes busy; a lane with nothing left to take
// runs on stale words and its result is ignored.
template <std::size_t L>
class LaneFeeder {
 public:
  LaneFeeder(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
             const InitialValues& initialValues)
      : messages_(messages), results_(results), initialValues_(initialValues) {}
  // Message bytes pass through words_ and row_: they leave with the call.
  ~LaneFeeder() {
    desklets::wipeSecret(words_, sizeof words_);
    desklets::wipeSecret(row_, sizeof row_);
  }
  LaneFeeder(const LaneFeeder&) = delete;
  LaneFeeder& operator=(const LaneFeeder&) = delete;

  void Run(Kernel kernel) {
    for (;;) {
      std::size_t busy = 0, last = 0;
      for (std::size_t n = 0; n < L; ++n) {
        if (lanes_[n].offset == lanes_[n].paddedSize && !Take(n)) continue;
        ++busy;
        last = n;
      }
      if (busy == 0) return;
      // A lane left alone (nothing left to take) is quicker on the one-at-a-time engine than
      // as one lane of all.
      if (busy == 1 && FinishOnEngine(last)) return;
      for (std::size_t n = 0; n < L; ++n) {
        if (lanes_[n].message != kNone) FillBlock(n);
      }
      kernel(state_, words_);
      for (std::size_t n = 0; n < L; ++n) {
        Lane& lane = lanes_[n];
        if (lane.message == kNone || lane.offset != lane.paddedSize) continue;
        BatchDigest& result = results_[lane.message];
        for (std::size_t k = 0; k < 4; ++k) result.ChainWords[k] = state_[k * L + n];
        result.Error = 0;
        lane.message = kNone;
      }
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Lane {
    std::size_t message = kNone;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;      // where the next block starts in the padded message
    std::uint32_t paddedSize = 0;  // a multiple of 64
  };

  // Gives lane n the next long message that can be digested; a too-long one gets its error here.
  bool Take(std::size_t n) {
    while (next_ < messages_.size()) {
      const std::size_t i = next_++;
      const auto message = messages_[i];
      if (message.size() > static_cast<std::size_t>(kMaxAppendCount)) {
        results_[i] = {{}, platform::kOverflow};
        continue;
      }
      if (message.size() <= lanes::kMaxShortSize) continue;
      const auto size = static_cast<std::uint32_t>(message.size());
      // 1 byte end marker :: 0-63 zero bytes :: 8 byte length.
      lanes_[n] = {i, message.data(), size, 0, (size + 8) / 64 * 64 + 64};
      for (std::size_t k = 0; k < 4; ++k) state_[k * L + n] = initialValues_[k];
      return true;
    }
    lanes_[n].message = kNone;
    return false;
  }

  // Carries lane n's message on from its chaining words, unless only padding is left of it.
  bool FinishOnEngine(std::size_t n) {
    Lane& lane = lanes_[n];
    if (lane.offset > lane.size) return false;
    Engine engine;
    engine.RestoreState(
        {{state_[n], state_[L + n], state_[2 * L + n], state_[3 * L + n]}, static_cast<std::int32_t>(lane.offset), {}});
    engine.AppendBytes(static_cast<std::int32_t>(lane.size - lane.offset),
                       std::span(lane.bytes + lane.offset, lane.size - lane.offset));
    engine.FinishDigest();
    engine.WipeBlockBuffer();
    results_[lane.message] = {engine.ChainWords(), 0};
    lane.message = kNone;
    lane.offset = lane.paddedSize;
    return true;
  }

  // Writes the lane's next 64 bytes of padded message into its column of words_.
  void FillBlock(std::size_t n) {
    Lane& lane = lanes_[n];
    const std::uint32_t start = lane.offset;
    lane.offset += 64;
    const std::uint8_t* block = row_;
    if (start + 64 <= lane.size) {
      block = lane.bytes + start;
    } else {
      std::memset(row_, 0, 64);
      if (start <= lane.size) {
        if (lane.size > start) std::memcpy(row_, lane.bytes + start, lane.size - start);
        row_[lane.size - start] = 0x80;
      }
      if (lane.offset == lane.paddedSize) {
        const std::uint32_t bits = lane.size * 8;  // at most 262,136: fits the low word
        std::memcpy(row_ + 56, &bits, sizeof bits);
      }
    }
    for (std::size_t k = 0; k < 16; ++k) std::memcpy(&words_[k * L + n], block + 4 * k, 4);
  }

  std::span<const std::span<const std::uint8_t>> messages_;
  std::span<BatchDigest> results_;
  const InitialValues& initialValues_;
  std::size_t next_ = 0;
  Lane lanes_[L];
  alignas(64) std::uint32_t state_[4 * L] = {};
  alignas(64) std::uint32_t words_[16 * L] = {};
  alignas(64) std::uint8_t row_[64] = {};
};

static_assert(std::endian::native == std::endian::little, "the lanes read message words as stored");

// Short messages first, on their own quicker way; then the rest, L lanes per kernel call.
template <std::size_t L>
void DigestOnLanes(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                   const InitialValues& initialValues, ShortDigester digestShort, Kernel kernel) {
  digestShort(messages, results, initialValues.data());
  LaneFeeder<L>(messages, results, initialValues).Run(kernel);
}

#endif

BatchPath PathFromEnvironment() {
  const char* name = std::getenv("DESKLETS_DIGEST_PATH");
  if (name == nullptr || *name == '\0') return BatchPath::Auto;
  for (const BatchPath path : {BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512}) {
    if (BatchPathName(path) == name) return path;
  }
  platform::Raise(platform::kInvalidCall);
}

template <std::size_t stride>
void WriteScalar(std::span<const BatchDigest> results, char* texts) {
  for (std::size_t i = 0; i < results.size(); ++i) lanes::WriteTextAt<stride>(results[i], texts, i);
}

bool NarrowAsciiScalar(std::u16string_view text, std::uint8_t* out) {
  char16_t allBits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    allBits |= text[i];
    out[i] = static_cast<std::uint8_t>(text[i]);
  }
  return allBits < 0x80;
}

}  // namespace

std::string_view BatchPathName(BatchPath path) {
  switch (path) {
    case BatchPath::Auto: return "auto";
    case BatchPath::Scalar: return "scalar";
    case BatchPath::Avx2: return "avx2";
    case BatchPath::Avx512: return "avx512";
  }
  return "?";
}

bool BatchPathSupported(BatchPath path) {
#if DESKLETS_DIGEST_LANES
  __builtin_cpu_init();  // a no-op once done; needed when called before static constructors ran
#endif
  switch (path) {
    case BatchPath::Auto:
    case BatchPath::Scalar: return true;
#if DESKLETS_DIGEST_LANES
    // libgcc's answers include the operating system's support for the wider registers.
    case BatchPath::Avx2: return __builtin_cpu_supports("avx2");
    case BatchPath::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    case BatchPath::Avx2:
    case BatchPath::Avx512: return false;
#endif
  }
  return false;
}

BatchPath ResolveBatchPath(BatchPath path) {
  if (path == BatchPath::Auto) path = PathFromEnvironment();
  if (path == BatchPath::Auto) {
    for (const BatchPath widest : {BatchPath::Avx512, BatchPath::Avx2}) {
      if (BatchPathSupported(widest)) return widest;
    }
    return BatchPath::Scalar;
  }
  if (!BatchPathSupported(path)) platform::Raise(platform::kInvalidCall);
  return path;
}

void DigestBatch(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                 const InitialValues& initialValues, BatchPath path) {
  if (messages.size() != results.size()) platform::Raise(platform::kInvalidCall);
  switch (ResolveBatchPath(path)) {
#if DESKLETS_DIGEST_LANES
    case BatchPath::Avx512:
      DigestOnLanes<lanes::kAvx512Lanes>(messages, results, initialValues, lanes::DigestShortAvx512,
                                         lanes::CompressAvx512);
      break;
    case BatchPath::Avx2:
      DigestOnLanes<lanes::kAvx2Lanes>(messages, results, initialValues, lanes::DigestShortAvx2, lanes::CompressAvx2);
      break;
#endif
    default: DigestScalar(messages, results, initialValues); break;
  }
}

void WriteDigestTexts(std::span<const BatchDigest> results, std::span<char> texts, BatchPath path) {
  if (texts.size() / kDigestTextLength < results.size()) platform::Raise(platform::kInvalidCall);
  switch (ResolveBatchPath(path)) {
#if DESKLETS_DIGEST_LANES
    case BatchPath::Avx512: lanes::WriteTextsAvx512(results, texts.data()); break;
    case BatchPath::Avx2: lanes::WriteTextsAvx2(results, texts.data()); break;
#endif
    default: WriteScalar<kDigestTextLength>(results, texts.data()); break;
  }
}

void WriteDigestLines(std::span<const BatchDigest> results, std::span<char> lines, BatchPath path) {
  if (lines.size() / kDigestLineLength < results.size()) platform::Raise(platform::kInvalidCall);
  switch (ResolveBatchPath(path)) {
#if DESKLETS_DIGEST_LANES
    case BatchPath::Avx512: lanes::WriteLinesAvx512(results, lines.data()); break;
    case BatchPath::Avx2: lanes::WriteLinesAvx2(results, lines.data()); break;
#endif
    default: WriteScalar<kDigestLineLength>(results, lines.data()); break;
  }
}

bool NarrowAscii(std::u16string_view text, std::uint8_t* out, BatchPath path) {
  if (path == BatchPath::Auto) path = ResolveBatchPath(path);
  switch (path) {
#if DESKLETS_DIGEST_LANES
    case BatchPath::Avx512: return lanes::NarrowAsciiAvx512(text, out);
    case BatchPath::Avx2: return lanes::NarrowAsciiAvx2(text, out);
#endif
    default: return NarrowAsciiScalar(text, out);
  }
}

}  // namespace digest
