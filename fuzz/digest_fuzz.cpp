// The MD5 engine against OpenSSL's MD5. The input chooses the initial words, the bytes and how
// they are split over AppendBytes calls; any difference in the digest aborts.
//
//   digest_fuzz -max_len=70000 -max_total_time=300
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "digest/engine.h"
#include "digest/tests/openssl_peer.h"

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
  return 0;
}
