// The batch entry's operations on one path, one table a path: the entry points of batch.h and the
// classes that call them many times look the table up once and call through it, so that which
// code runs is decided in one place. The tables are fixed when the program is built; which one
// Auto stands for is found once per process (the CPU's features, the environment variable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "digest/batch.h"
#include "digest/engine.h"

namespace digest {

struct BatchOperations {
  BatchPath path;  // never Auto
  // DigestBatch, with the spans' sizes already checked; returns how many results are errors.
  std::size_t (*digest)(std::span<const std::span<const std::uint8_t>> messages, std::span<BatchDigest> results,
                        const InitialValues& initialValues);
  // WriteDigestTexts and WriteDigestLines, with the room already checked.
  void (*writeTexts)(std::span<const BatchDigest> results, char* texts);
  void (*writeLines)(std::span<const BatchDigest> results, char* lines);
  bool (*narrowAscii)(std::u16string_view text, std::uint8_t* out);
  // The newlines of bytes[0 .. size), for a line reader: bit j of bits[k] set when bytes[64k + j]
  // is "\n", for the (size + 63) / 64 words (bits past the end are clear). Returns whether every
  // byte is below 0x80. Reads nothing past the end.
  bool (*findNewlines)(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits);
};

// The table of the path, or of the process's path for Auto. Error 5 when the path (or the one the
// environment names) is not supported on this CPU. Safe to call from any thread.
const BatchOperations& BatchOperationsFor(BatchPath path);

}  // namespace digest
