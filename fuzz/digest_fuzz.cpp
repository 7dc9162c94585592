// The MD5 engine against OpenSSL's MD5, and the batch entry on every path this CPU has against
// the engine. The input chooses the initial words, the bytes, how they are split over AppendBytes
// calls and how they are cut into the messages of a batch; any difference aborts.
//
//   digest_fuzz -max_len=70000 -max_total_time=300
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "digest/batch.h"
#include "digest/engine.h"
#include "digest/tests/openssl_peer.h"

namespace {

// Cuts the message into a batch: mostly password-sized pieces, some of any length up to the whole
// (over 32,767 bytes is error 6 for that piece alone), some empty, some repeated.
std::vector<std::span<const std::uint8_t>> CutIntoBatch(std::span<const std::uint8_t> message, std::uint32_t seed) {
  std::vector<std::span<const std::uint8_t>> pieces;
  std::size_t done = 0;
  while (done < message.size() || pieces.size() < 3) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t left = message.size() - done;
    const std::size_t limit = (seed >> 28) == 0 ? left : std::min<std::size_t>(left, (seed >> 24) % 4 == 0 ? 130 : 20);
    const std::size_t piece = limit == 0 ? 0 : (seed >> 8) % (limit + 1);
    pieces.push_back(message.subspan(done, piece));
    if ((seed >> 4) % 16 == 0) pieces.push_back(pieces.back());
    done += piece;
  }
  return pieces;
}

void CheckBatch(std::span<const std::uint8_t> message, std::uint32_t seed, const digest::InitialValues& words) {
  const auto pieces = CutIntoBatch(message, seed);
  digest::Engine engine(words);
  for (const digest::BatchPath path : {digest::BatchPath::Scalar, digest::BatchPath::Avx2, digest::BatchPath::Avx512}) {
    if (!digest::BatchPathSupported(path)) continue;
    std::vector<digest::BatchDigest> results(pieces.size());
    digest::DigestBatch(pieces, results, words, path);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].size() > static_cast<std::size_t>(digest::kMaxAppendCount)) {
        if (results[i].Error != 6 || results[i].ChainWords != std::array<digest::Word, 4>{}) std::abort();
        continue;
      }
      engine.StartDigest();
      engine.AppendBytes(static_cast<std::int32_t>(pieces[i].size()), pieces[i]);
      engine.FinishDigest();
      if (results[i].Error != 0 || results[i].ChainWords != engine.ChainWords()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Layout: 1 byte flags, 16 bytes initial words (when flag bit 0 is set), 1 byte split seed,
  // then the message.
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  std::size_t offset = 1;
  digest::InitialValues words = digest::kSealtextInitialValues;
  if ((flags & 1) != 0 && size >= offset + 16) {
    std::memcpy(words.data(), data + offset, 16);
    offset += 16;
  } else if ((flags & 2) != 0) {
    words = digest::kRfc1321InitialValues;
  }
  if (offset >= size) return 0;
  std::uint32_t seed = data[offset++] | 1u;
  const std::span<const std::uint8_t> message(data + offset, size - offset);

  digest::Engine engine(words);
  engine.StartDigest();
  std::size_t done = 0;
  while (done < message.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t limit = (seed >> 16) % 4 == 0 ? 130 : digest::kMaxAppendCount;
    const std::size_t piece = std::min<std::size_t>(message.size() - done, (seed >> 8) % (limit + 1));
    engine.AppendBytes(static_cast<std::int32_t>(piece), message.subspan(done, piece));
    done += piece;
  }
  engine.FinishDigest();

  const auto expected = digest_test::OpenSslDigest(message, words);

  for (std::size_t k = 0; k < 16; ++k) {
    if (static_cast<std::uint8_t>(engine.ChainWords()[k / 4] >> (8 * (k % 4))) != expected[k]) std::abort();
  }

  CheckBatch(message, seed, words);
  return 0;
}
