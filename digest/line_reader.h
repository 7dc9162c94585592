// Lines from a file descriptor through one large buffer filled by read(2) as the input comes, or
// from bytes already in memory through the same buffer, or from a regular file mapped whole
// (MapRegularFile).
//
// Lines are handed out in place, without copies. A line longer than the limit is refused as soon
// as it passes the limit, and the rest of it is dropped as it arrives, so that no line is ever
// held whole beyond the limit. A UTF-8 byte order mark at the very start is not part of the first
// line. Bytes handed out are overwritten or wiped when the buffer is refilled, and wiped when the
// reader ends: they may be passwords. A mapped file's bytes are the file's own pages: no copy of
// them is made, and they are unmapped when the reader ends.
//
// The newlines are found a block at a time by the vector search of the batch path
// (BatchOperations::findNewlines), kept as one bit a byte, so that each line's end is a bit away.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "digest/batch.h"

namespace digest {

class LineReader {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  // maxLine: the longest line, without its ending, that is handed out; at most capacity / 2.
  // capacity: the buffer's size (smaller ones for tests and fuzzing), at least 16 bytes.
  // path: the newline search's (error 5 when this CPU lacks it).
  LineReader(int fd, std::size_t maxLine, std::size_t capacity = kCapacity, BatchPath path = BatchPath::Auto);
  // The lines of bytes that the caller keeps in place while the reader lives: a run of lines from
  // a file, numbered from firstLine. Only at the start of a file (fileStart) is a byte order mark
  // looked for.
  LineReader(std::span<const std::uint8_t> bytes, long firstLine, bool fileStart, std::size_t maxLine,
             std::size_t capacity = kCapacity, BatchPath path = BatchPath::Auto);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  struct Line {
    std::span<const std::uint8_t> bytes;  // without "\n" or "\r\n"; empty when refused
    long number = 0;                      // from 1
    bool refused = false;                 // longer than maxLine
    bool ascii = false;                   // known to be ASCII; false when not known
  };

  // Before the first Fill: when the descriptor is a regular file with bytes after its offset, maps
  // them (from the offset on) and returns true. Lines then come from the mapping; once it is read
  // to its end, Fill goes on with read(2) from the start of the unfinished line, so that anything
  // written to the file since is read too. Otherwise (a pipe, a terminal, an empty file, a failed
  // mapping) returns false and the reader reads as usual. A file that another process shortens
  // while it is mapped raises SIGBUS when a page past its new end is read (see mapping()).
  bool MapRegularFile();
  // The mapped bytes (whole pages), or empty: for a SIGBUS handler that tells a shortened file from
  // a fault of its own.
  std::span<const std::uint8_t> mapping() const;

  // The next line that is complete in the buffer, or the last one without an ending once the
  // input has ended. False when more input is needed or none is left. The line's bytes stay in
  // place until the next Fill.
  bool Next(Line& line) {
    bool found = false;
    NextLines([&](const Line& next) {
      line = next;
      found = true;
      return false;
    });
    return found;
  }
  // Hands each line that Next would give, in order, to onLine(const Line&) while it returns true,
  // until Next would return false. The same as calling Next in a loop, with the reader's state
  // kept in registers between lines; onLine must not call the reader. Most lines' ends are among
  // the newlines already found, in the bit word of their start or the next one (inline, as the
  // command reads millions of lines).
  template <class OnLine>
  void NextLines(OnLine&& onLine) {
    Line line;
    while (true) {
      if (!atStart_ && !discarding_) {
        const std::uint8_t* const data = data_;
        const std::size_t blockStart = blockStart_, blockSize = blockSize_, words = blockWords_, maxLine = maxLine_;
        const bool ascii = blockAscii_;
        std::size_t begin = begin_;
        long number = lineNumber_;
        bool more = true;
        while (begin - blockStart < blockSize) {  // wraps past blockSize when before it
          const std::size_t offset = begin - blockStart;
          const std::size_t word = offset / 64;
          std::uint64_t after = bits_[word] >> (offset % 64);
          std::size_t newline;
          if (after != 0) newline = begin + static_cast<std::size_t>(std::countr_zero(after));
          else if (word + 1 < words && (after = bits_[word + 1]) != 0)
            newline = blockStart + 64 * (word + 1) + static_cast<std::size_t>(std::countr_zero(after));
          else break;
          std::size_t length = newline - begin;
          if (length > 0 && data[newline - 1] == '\r') --length;
          if (length > maxLine) break;
          line = {{data + begin, length}, ++number, false, ascii};
          begin = newline + 1;
          if (!onLine(static_cast<const Line&>(line))) {
            more = false;
            break;
          }
        }
        begin_ = begin;
        lineNumber_ = number;
        if (!more) return;
      }
      if (!NextFound(line) || !onLine(static_cast<const Line&>(line))) return;
    }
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
  // The first "\n" at or after offset `from` among the bytes read, or null.
  const std::uint8_t* FindNewline(std::size_t from);
  // Finds the newlines of the block of bytes that starts at `from`.
  void ScanBlock(std::size_t from);
  // Leaves the mapping for read(2) from the file offset where the unfinished input starts.
  bool LeaveMapping();
  void Unmap() noexcept;

  static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1) / 2;
  // Bytes a block: its bits stay in the first level of the cache.
  static constexpr std::size_t kBlockSize = 16384;

  int fd_;                                // -1: the input is memory_
  std::span<const std::uint8_t> memory_;  // what is still to be read from memory
  std::size_t capacity_;
  std::size_t maxLine_;
  bool (*findNewlines_)(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits);
  std::unique_ptr<std::uint8_t[]> buffer_;
  const std::uint8_t* data_;  // the buffer's bytes, or the mapped file's
  std::size_t begin_ = 0;     // first byte not yet handed out
  std::size_t end_ = 0;       // end of what was read (or mapped)
  long lineNumber_ = 0;
  bool atStart_ = true;      // the byte order mark is still to be looked for
  bool discarding_ = false;  // dropping the rest of a refused line
  bool ended_ = false;
  int error_ = 0;
  std::uint64_t bytesRead_ = 0;
  // The mapping: its pages, and the file offset of data_[0].
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::uint64_t mapOffset_ = 0;
  // The newlines among the bytes from blockStart_ up to blockSize_ on, one bit each, in
  // blockWords_ words; found anew after every Fill. blockAscii_: the block is all ASCII.
  std::size_t blockStart_ = kNoBlock;
  std::size_t blockSize_ = 0;
  std::size_t blockWords_ = 0;
  bool blockAscii_ = false;
  alignas(64) std::uint64_t bits_[kBlockSize / 64];
};

}  // namespace digest
