#include "digest/line_reader.h"

#include <desklets/secret.h>

#include <poll.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace digest {

namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t Load8(const std::uint8_t* bytes) {
  std::uint64_t eight;
  std::memcpy(&eight, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
  return eight;
}

// Bit k set when bytes[k] is "\n", for the first `size` (at most 64) bytes.
std::uint64_t NewlineBits(const std::uint8_t* bytes, std::size_t size) {
#if defined(__SSE2__)
  if (size == 64) {
    // SSE2 is part of x86-64: no other path is needed there.
    const __m128i newline = _mm_set1_epi8('\n');
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
      bits |=
          static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, newline))))
          << (16 * k);
    }
    return bits;
  }
#endif
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < size; ++k) bits |= static_cast<std::uint64_t>(bytes[k] == '\n') << k;
  return bits;
}

bool IsAscii(std::span<const std::uint8_t> bytes) {
  std::uint64_t all = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) all |= Load8(bytes.data() + i);
  for (; i < bytes.size(); ++i) all |= bytes[i];
  return (all & kHighBits) == 0;
}

}  // namespace

LineReader::LineReader(int fd, std::size_t maxLine, std::size_t capacity)
    : fd_(fd),
      capacity_(std::max<std::size_t>(capacity, 16)),
      maxLine_(std::min(maxLine, capacity_ / 2)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_)) {}

LineReader::LineReader(std::span<const std::uint8_t> bytes, long firstLine, bool fileStart, std::size_t maxLine,
                       std::size_t capacity)
    : LineReader(-1, maxLine, capacity) {
  memory_ = bytes;
  lineNumber_ = firstLine - 1;
  atStart_ = fileStart;
}

LineReader::~LineReader() { desklets::wipeSecret(buffer_.get(), end_); }

bool LineReader::NextFound(Line& line) {
  std::uint8_t* const buffer = buffer_.get();
  if (atStart_) {
    const std::size_t have = end_ - begin_;
    const std::size_t compared = std::min(have, sizeof kByteOrderMark);
    const bool prefix = std::memcmp(buffer + begin_, kByteOrderMark, compared) == 0;
    if (prefix && have < sizeof kByteOrderMark && !ended_) return false;
    if (prefix && have >= sizeof kByteOrderMark) begin_ += sizeof kByteOrderMark;
    atStart_ = false;
  }
  while (true) {
    const std::uint8_t* newline = FindNewline(begin_);
    if (discarding_) {
      if (newline == nullptr) {
        begin_ = end_;
        return false;
      }
      begin_ = static_cast<std::size_t>(newline - buffer) + 1;
      discarding_ = false;
      continue;
    }
    std::size_t length;
    if (newline != nullptr) {
      length = static_cast<std::size_t>(newline - buffer) - begin_;
      // Only a line that ended in "\n" can end in "\r\n"; a last line without either keeps its "\r".
      if (length > 0 && buffer[begin_ + length - 1] == '\r') --length;
    } else if (end_ - begin_ > maxLine_ + 1) {
      // Too long whatever follows ("\r\n" adds two bytes to at most maxLine_): refused now, and
      // the rest of it is dropped as it comes.
      line = {{}, ++lineNumber_, true, false};
      begin_ = end_;
      discarding_ = true;
      return true;
    } else if (ended_ && begin_ < end_) {
      length = end_ - begin_;
    } else {
      return false;
    }
    const std::size_t next = newline != nullptr ? static_cast<std::size_t>(newline - buffer) + 1 : end_;
    if (length > maxLine_) line = {{}, ++lineNumber_, true, false};
    else line = {{buffer + begin_, length}, ++lineNumber_, false, allAscii_};
    begin_ = next;
    return true;
  }
}

// Most lines are a password long: the newlines of 64 bytes are found at once and kept as bits, so
// that the next lines' ends are each one bit away.
const std::uint8_t* LineReader::FindNewline(std::size_t from) {
  while (from < end_) {
    if (from < windowStart_ || from >= windowStart_ + 64) {
      windowStart_ = from;
      newlines_ = NewlineBits(buffer_.get() + from, std::min<std::size_t>(64, end_ - from));
    }
    const std::uint64_t after = newlines_ >> (from - windowStart_);
    if (after != 0) return buffer_.get() + from + std::countr_zero(after);
    from = windowStart_ + 64;
  }
  return nullptr;
}

bool LineReader::InputReady() const {
  if (ended_ || fd_ < 0) return true;
  pollfd input{fd_, POLLIN, 0};
  int ready;
  do ready = poll(&input, 1, 0);
  while (ready < 0 && errno == EINTR);
  // A descriptor that cannot be polled is read as it comes.
  return ready != 0;
}

bool LineReader::Fill() {
  if (ended_) return false;
  windowStart_ = kNoWindow;  // the bytes move, and more come
  std::uint8_t* const buffer = buffer_.get();
  // Everything before begin_ was handed out and is done with: the unfinished line moves to the
  // front. What it leaves behind is overwritten by the read, and what the read does not reach is
  // wiped after it; all of it is wiped before a read that may wait.
  const std::size_t kept = end_ - begin_;
  std::size_t left = 0;  // the end of what is left behind
  if (begin_ > 0) {
    std::memmove(buffer, buffer + begin_, kept);
    left = end_;
    begin_ = 0;
    end_ = kept;
    if (!InputReady()) {
      desklets::wipeSecret(buffer + kept, left - kept);
      left = kept;
    }
  }
  const bool keptAscii = allAscii_ || IsAscii({buffer, kept});
  ssize_t count;
  if (fd_ < 0) {
    const std::size_t taken = std::min(memory_.size(), capacity_ - end_);
    if (taken > 0) std::memcpy(buffer + end_, memory_.data(), taken);
    memory_ = memory_.subspan(taken);
    count = static_cast<ssize_t>(taken);
  } else {
    do count = read(fd_, buffer + end_, capacity_ - end_);
    while (count < 0 && errno == EINTR);
  }
  const std::size_t arrived = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (left > end_ + arrived) desklets::wipeSecret(buffer + end_ + arrived, left - end_ - arrived);
  if (count <= 0) {
    error_ = count < 0 ? errno : 0;
    ended_ = true;
    return false;
  }
  end_ += arrived;
  bytesRead_ += arrived;
  allAscii_ = keptAscii && IsAscii({buffer + kept, arrived});
  return true;
}

}  // namespace digest
