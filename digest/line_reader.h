// Lines from a file descriptor through one large buffer filled by read(2) as the input comes, or
// from bytes already in memory through the same buffer.
//
// Lines are handed out in place, without copies. A line longer than the limit is refused as soon
// as it passes the limit, and the rest of it is dropped as it arrives, so that no line is ever
// held whole beyond the limit. A UTF-8 byte order mark at the very start is not part of the first
// line. Bytes handed out are overwritten or wiped when the buffer is refilled, and wiped when the
// reader ends: they may be passwords.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace digest {

class LineReader {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  // maxLine: the longest line, without its ending, that is handed out; at most capacity / 2.
  // capacity: the buffer's size (smaller ones for tests and fuzzing), at least 16 bytes.
  LineReader(int fd, std::size_t maxLine, std::size_t capacity = kCapacity);
  // The lines of bytes that the caller keeps in place while the reader lives: a run of lines from
  // a file, numbered from firstLine. Only at the start of a file (fileStart) is a byte order mark
  // looked for.
  LineReader(std::span<const std::uint8_t> bytes, long firstLine, bool fileStart, std::size_t maxLine,
             std::size_t capacity = kCapacity);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  struct Line {
    std::span<const std::uint8_t> bytes;  // without "\n" or "\r\n"; empty when refused
    long number = 0;                      // from 1
    bool refused = false;                 // longer than maxLine
    bool ascii = false;                   // known to be ASCII; false when not known
  };

  // The next line that is complete in the buffer, or the last one without an ending once the
  // input has ended. False when more input is needed or none is left. The line's bytes stay in
  // place until the next Fill.
  bool Next(Line& line) {
    // Most lines: their end is among the newlines already found, one bit away (inline, as the
    // command reads millions of lines).
    if (!atStart_ && !discarding_ && begin_ - windowStart_ < 64) {
      const std::uint64_t after = newlines_ >> (begin_ - windowStart_);
      if (after != 0) {
        const std::size_t newline = begin_ + static_cast<std::size_t>(std::countr_zero(after));
        std::size_t length = newline - begin_;
        // Only a line that ended in "\n" can end in "\r\n".
        if (length > 0 && buffer_[newline - 1] == '\r') --length;
        if (length <= maxLine_) {
          line = {{buffer_.get() + begin_, length}, ++lineNumber_, false, allAscii_};
          begin_ = newline + 1;
          return true;
        }
      }
    }
    return NextFound(line);
  }
  // Whether Fill would return without waiting: input is waiting, or the input has ended.
  bool InputReady() const;
  // Reads what the input has, waiting for some. Returns false at the end of the input or on a
  // read error (error() tells which). Lines handed out before are overwritten or wiped.
  bool Fill();

  bool ended() const { return ended_; }
  int error() const { return error_; }
  // Bytes read so far, for progress reports.
  std::uint64_t bytesRead() const { return bytesRead_; }

 private:
  // Next, wherever the line's end is.
  bool NextFound(Line& line);
  // The first "\n" at or after buffer offset `from` among the bytes read, or null.
  const std::uint8_t* FindNewline(std::size_t from);

  static constexpr std::size_t kNoWindow = static_cast<std::size_t>(-1) / 2;

  int fd_;                                // -1: the input is memory_
  std::span<const std::uint8_t> memory_;  // what is still to be read from memory
  std::size_t capacity_;
  std::size_t maxLine_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of what was read
  long lineNumber_ = 0;
  bool atStart_ = true;      // the byte order mark is still to be looked for
  bool discarding_ = false;  // dropping the rest of a refused line
  bool ended_ = false;
  bool allAscii_ = false;  // everything in the buffer is ASCII
  int error_ = 0;
  std::uint64_t bytesRead_ = 0;
  // The newlines among the bytes from windowStart_ up to 64 bytes on (and not past end_ as it was
  // then), one bit each; found anew after every Fill.
  std::size_t windowStart_ = kNoWindow;
  std::uint64_t newlines_ = 0;
};

}  // namespace digest
