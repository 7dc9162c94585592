#include "digest/batch.h"

#include <desklets/secret.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "digest/batch_operations.h"
#include "digest/digest_text.h"
#include "digest/lanes.h"
#include "platform/error.h"

namespace digest {

namespace {

std::size_t DigestScalar(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                         const InitialValues& initialValues) {
  Engine engine(initialValues);
  std::size_t failed = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto message = messages[i];
    if (message.size() > static_cast<std::size_t>(kMaxAppendCount)) {
      results[i] = {{}, platform::kOverflow};
      ++failed;
      continue;
    }
    engine.StartDigest();
    engine.AppendBytes(static_cast<std::int32_t>(message.size()), message);
    engine.FinishDigest();
    results[i] = {engine.ChainWords(), 0};
  }
  engine.WipeBlockBuffer();
  return failed;
}

#if DESKLETS_DIGEST_LANES

using Kernel = void (*)(std::uint32_t* state, const std::uint32_t* words);
using ShortDigester = std::size_t (*)(std::span<const std::span<const std::uint8_t>> messages,
                                      std::span<BatchDigest> results, const std::uint32_t* initialWords);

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

  // Returns how many messages failed (too long).
  std::size_t Run(Kernel kernel) {
    for (;;) {
      std::size_t busy = 0, last = 0;
      for (std::size_t n = 0; n < L; ++n) {
        if (lanes_[n].offset == lanes_[n].paddedSize && !Take(n)) continue;
        ++busy;
        last = n;
      }
      if (busy == 0) return failed_;
      // A lane left alone (nothing left to take) is quicker on the one-at-a-time engine than
      // as one lane of all.
      if (busy == 1 && FinishOnEngine(last)) return failed_;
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
        ++failed_;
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
  std::size_t failed_ = 0;
  Lane lanes_[L];
  alignas(64) std::uint32_t state_[4 * L] = {};
  alignas(64) std::uint32_t words_[16 * L] = {};
  alignas(64) std::uint8_t row_[64] = {};
};

static_assert(std::endian::native == std::endian::little, "the lanes read message words as stored");

// Short messages first, on their own quicker way; then the rest, if any, L lanes per kernel call.
template <std::size_t L, ShortDigester digestShort, Kernel kernel>
std::size_t DigestOnLanes(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                          const InitialValues& initialValues) {
  if (digestShort(messages, results, initialValues.data()) == 0) return 0;
  return LaneFeeder<L>(messages, results, initialValues).Run(kernel);
}

#endif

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

constexpr BatchOperations kScalar = {BatchPath::Scalar,
                                     DigestScalar,
                                     WriteScalar<kDigestTextLength>,
                                     WriteScalar<kDigestLineLength>,
                                     NarrowAsciiScalar,
                                     lanes::FindNewlinesScalar};
#if DESKLETS_DIGEST_LANES
constexpr BatchOperations kAvx2 = {
    BatchPath::Avx2,        DigestOnLanes<lanes::kAvx2Lanes, lanes::DigestShortAvx2, lanes::CompressAvx2>,
    lanes::WriteTextsAvx2,  lanes::WriteLinesAvx2,
    lanes::NarrowAsciiAvx2, lanes::FindNewlinesAvx2};
constexpr BatchOperations kAvx512 = {
    BatchPath::Avx512,        DigestOnLanes<lanes::kAvx512Lanes, lanes::DigestShortAvx512, lanes::CompressAvx512>,
    lanes::WriteTextsAvx512,  lanes::WriteLinesAvx512,
    lanes::NarrowAsciiAvx512, lanes::FindNewlinesAvx512};
#endif

const BatchOperations& TableOf(BatchPath path) {
  switch (path) {
#if DESKLETS_DIGEST_LANES
    case BatchPath::Avx512: return kAvx512;
    case BatchPath::Avx2: return kAvx2;
#endif
    default: return kScalar;
  }
}

[[noreturn]] void Unsupported(BatchPath path) {
  platform::Raise(platform::kInvalidCall,
                  "The digest path " + std::string(BatchPathName(path)) + " does not run on this CPU or build");
}

// What Auto stands for in this process, found at its first use: the variable is read once. A
// variable that names no path here leaves every later use of Auto refused with its message.
struct ProcessPath {
  const BatchOperations* operations = nullptr;
  std::string refusal;
};

const ProcessPath& TheProcessPath() {
  static const ProcessPath chosen = [] {
    ProcessPath process;
    try {
      const BatchPath path = BatchPathNamed(std::getenv("DESKLETS_DIGEST_PATH"));
      process.operations = &TableOf(path == BatchPath::Auto ? WidestBatchPath() : path);
    } catch (const platform::RuntimeError& e) {
      process.refusal = e.what();
    }
    return process;
  }();
  return chosen;
}

}  // namespace

namespace lanes {

// Eight bytes a step in a 64-bit word: a byte is "\n" when its XOR with "\n" is zero, found
// exactly (no borrow between bytes) by adding 0x7F to its low seven bits; the eight flags are
// then gathered by one multiplication into the top byte.
bool FindNewlinesScalar(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kLow7 = 0x7F7F7F7F7F7F7F7F, kGather = 0x0102040810204080;
  std::uint64_t all = 0;
  for (std::size_t i = 0; i < size; i += 64) {
    const std::size_t end = std::min(size, i + 64);
    std::uint64_t word = 0;
    std::size_t k = i;
    for (; k + 8 <= end; k += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, bytes + k, 8);
      if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
      all |= eight;
      const std::uint64_t differ = eight ^ (kOnes * '\n');
      const std::uint64_t zero = ~(((differ & kLow7) + kLow7) | differ) & ~kLow7;
      word |= ((zero >> 7) * kGather >> 56) << (k - i);
    }
    for (; k < end; ++k) {
      all |= bytes[k];
      word |= std::uint64_t{bytes[k] == '\n'} << (k - i);
    }
    bits[i / 64] = word;
  }
  return (all & ~kLow7) == 0;
}

}  // namespace lanes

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
  // libgcc's answers include the operating system's support for the wider registers.
  // __builtin_cpu_init is needed when called before static constructors ran.
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  static const bool avx512 =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"));
#else
  constexpr bool avx2 = false, avx512 = false;
#endif
  switch (path) {
    case BatchPath::Auto:
    case BatchPath::Scalar: return true;
    case BatchPath::Avx2: return avx2;
    case BatchPath::Avx512: return avx512;
  }
  return false;
}

BatchPath WidestBatchPath() {
  for (const BatchPath widest : {BatchPath::Avx512, BatchPath::Avx2}) {
    if (BatchPathSupported(widest)) return widest;
  }
  return BatchPath::Scalar;
}

BatchPath BatchPathNamed(const char* value) {
  if (value == nullptr || *value == '\0') return BatchPath::Auto;
  for (const BatchPath path : {BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512}) {
    if (BatchPathName(path) == value && BatchPathSupported(path)) return path;
  }
  platform::Raise(platform::kInvalidCall,
                  "DESKLETS_DIGEST_PATH=" + std::string(value) +
                      " names no digest path that runs here (scalar, avx2 or avx512, as this CPU and build allow)");
}

const BatchOperations& BatchOperationsFor(BatchPath path) {
  if (path == BatchPath::Auto) {
    const ProcessPath& process = TheProcessPath();
    if (process.operations == nullptr) platform::Raise(platform::kInvalidCall, process.refusal);
    return *process.operations;
  }
  if (!BatchPathSupported(path)) Unsupported(path);
  return TableOf(path);
}

BatchPath ResolveBatchPath(BatchPath path) { return BatchOperationsFor(path).path; }

void DigestBatch(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                 const InitialValues& initialValues, BatchPath path) {
  if (messages.size() != results.size()) platform::Raise(platform::kInvalidCall);
  BatchOperationsFor(path).digest(messages, results, initialValues);
}

void WriteDigestTexts(std::span<const BatchDigest> results, std::span<char> texts, BatchPath path) {
  if (texts.size() / kDigestTextLength < results.size()) platform::Raise(platform::kInvalidCall);
  BatchOperationsFor(path).writeTexts(results, texts.data());
}

void WriteDigestLines(std::span<const BatchDigest> results, std::span<char> lines, BatchPath path) {
  if (lines.size() / kDigestLineLength < results.size()) platform::Raise(platform::kInvalidCall);
  BatchOperationsFor(path).writeLines(results, lines.data());
}

bool NarrowAscii(std::u16string_view text, std::uint8_t* out, BatchPath path) {
  return BatchOperationsFor(path).narrowAscii(text, out);
}

}  // namespace digest
