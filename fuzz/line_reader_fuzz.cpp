// sealtext's line reader on any bytes arriving in any pieces, against a plain model of its lines:
// a UTF-8 byte order mark at the very start is not part of the first line; lines end at "\n", and
// a "\r" before it is not part of the line; the last line may lack the ending (and keeps its "\r");
// a line longer than the limit is refused, numbered like any other, and handed out empty; a line
// said to be ASCII is. Any difference aborts.
//
//   line_reader_fuzz -max_total_time=60 corpus fuzz/corpus/line_reader
//
// The first input byte chooses the limit (1 to 64 bytes, or the command's own) and the buffer's
// size (128 to 1,024 bytes, or the command's 1 MiB), the next two how the bytes are cut into the
// pieces that arrive; the rest are the input.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "digest/line_reader.h"

namespace {

struct ModelLine {
  std::string bytes;
  bool refused;
};

std::vector<ModelLine> Model(std::string_view input, std::size_t maxLine) {
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  std::vector<ModelLine> lines;
  while (!input.empty()) {
    const std::size_t newline = input.find('\n');
    std::string_view line = input.substr(0, newline);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    input.remove_prefix(newline == std::string_view::npos ? input.size() : newline + 1);
    const bool refused = line.size() > maxLine;
    lines.push_back({refused ? std::string() : std::string(line), refused});
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t maxLine = data[0] == 0xFF ? 131068 : 1 + data[0] % 64;
  const std::size_t capacity = data[0] == 0xFF ? digest::LineReader::kCapacity : std::size_t{128} << (data[0] / 64);
  const std::uint8_t cutSeed = data[1];
  const std::uint8_t cutSpread = data[2];
  const std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);

  int fds[2];
  if (pipe(fds) != 0) std::abort();
  std::vector<ModelLine> read;
  {
    digest::LineReader reader(fds[0], maxLine, capacity);
    digest::LineReader::Line line;
    const auto takeLines = [&] {
      while (reader.Next(line)) {
        if (line.refused && !line.bytes.empty()) std::abort();
        if (line.number != static_cast<long>(read.size()) + 1) std::abort();
        const std::string bytes(reinterpret_cast<const char*>(line.bytes.data()), line.bytes.size());
        if (line.ascii && std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; })) std::abort();
        read.push_back({bytes, line.refused});
      }
    };
    // Pieces of 1 to 1 + cutSpread bytes (a pipe holds far more), each read before the next is sent.
    std::uint32_t seed = cutSeed;
    std::size_t sent = 0;
    while (sent < input.size()) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t piece = std::min<std::size_t>(input.size() - sent, 1 + (seed >> 16) % (1u + cutSpread));
      if (write(fds[1], input.data() + sent, piece) != static_cast<ssize_t>(piece)) std::abort();
      sent += piece;
      if (!reader.Fill()) std::abort();
      takeLines();
    }
    close(fds[1]);
    while (reader.Fill()) takeLines();
    takeLines();
    if (!reader.ended() || reader.error() != 0 || reader.bytesRead() != input.size()) std::abort();
  }
  close(fds[0]);

  const std::vector<ModelLine> expected = Model(input, std::min(maxLine, capacity / 2));
  if (read.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].refused != expected[i].refused || read[i].bytes != expected[i].bytes) std::abort();
  }
  return 0;
}
