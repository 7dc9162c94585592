#include "digest/batch.h"

#include <cstdlib>

#include "platform/error.h"

namespace digest {

namespace {

void DigestScalar(std::span<const std::span<const std::uint8_t>> messages,
                  std::span<BatchDigest> results, const InitialValues& initialValues) {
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

BatchPath PathFromEnvironment() {
  const char* name = std::getenv("DESKLETS_DIGEST_PATH");
  if (name == nullptr || *name == '\0') return BatchPath::Auto;
  for (const BatchPath path : {BatchPath::Scalar, BatchPath::Avx2, BatchPath::Avx512}) {
    if (BatchPathName(path) == name) return path;
  }
  platform::Raise(platform::kInvalidCall);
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
  return path == BatchPath::Auto || path == BatchPath::Scalar;
}

BatchPath ResolveBatchPath(BatchPath path) {
  if (path == BatchPath::Auto) path = PathFromEnvironment();
  if (path == BatchPath::Auto) return BatchPath::Scalar;
  if (!BatchPathSupported(path)) platform::Raise(platform::kInvalidCall);
  return path;
}

void DigestBatch(std::span<const std::span<const std::uint8_t>> messages,
                 std::span<BatchDigest> results, const InitialValues& initialValues,
                 BatchPath path) {
  if (messages.size() != results.size()) platform::Raise(platform::kInvalidCall);
  switch (ResolveBatchPath(path)) {
    default: DigestScalar(messages, results, initialValues); break;
  }
}

}  // namespace digest
