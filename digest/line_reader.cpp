#include "digest/line_reader.h"

#include <desklets/secret.h>

#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "digest/batch_operations.h"

namespace digest {

namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
}  // namespace

LineReader::LineReader(int fd, std::size_t maxLine, std::size_t capacity, BatchPath path)
    : fd_(fd),
      capacity_(std::max<std::size_t>(capacity, 16)),
      maxLine_(std::min(maxLine, capacity_ / 2)),
      findNewlines_(BatchOperationsFor(path).findNewlines),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_)),
      data_(buffer_.get()) {}

LineReader::LineReader(std::span<const std::uint8_t> bytes, long firstLine, bool fileStart, std::size_t maxLine,
                       std::size_t capacity, BatchPath path)
    : LineReader(-1, maxLine, capacity, path) {
  memory_ = bytes;
  lineNumber_ = firstLine - 1;
  atStart_ = fileStart;
}

LineReader::~LineReader() {
  if (mapped_ != nullptr) Unmap();
  else desklets::wipeSecret(buffer_.get(), end_);
}

bool LineReader::MapRegularFile() {
  struct stat info;
  if (fd_ < 0 || mapped_ != nullptr || end_ != 0 || ended_ || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  const off_t offset = lseek(fd_, 0, SEEK_CUR);
  if (offset < 0 || offset >= info.st_size) return false;
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t start = static_cast<std::uint64_t>(offset) / page * page;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size) - start;
  if (size > SIZE_MAX) return false;
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return false;
  madvise(mapped, size, MADV_SEQUENTIAL);
  mapped_ = mapped;
  mappedSize_ = size;
  mapOffset_ = static_cast<std::uint64_t>(offset);
  data_ = static_cast<const std::uint8_t*>(mapped) + (static_cast<std::uint64_t>(offset) - start);
  end_ = static_cast<std::size_t>(size - (static_cast<std::uint64_t>(offset) - start));
  bytesRead_ = end_;
  blockStart_ = kNoBlock;
  return true;
}

std::span<const std::uint8_t> LineReader::mapping() const {
  return mapped_ != nullptr ? std::span(static_cast<const std::uint8_t*>(mapped_), mappedSize_)
                            : std::span<const std::uint8_t>();
}

void LineReader::Unmap() noexcept {
  munmap(mapped_, mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
  data_ = buffer_.get();
  begin_ = end_ = 0;
  blockStart_ = kNoBlock;
}

bool LineReader::LeaveMapping() {
  // Everything before begin_ was handed out (a refused line's rest is dropped to the end).
  const std::size_t done = discarding_ ? end_ : begin_;
  const std::uint64_t resume = mapOffset_ + done;
  bytesRead_ -= end_ - done;  // read again
  Unmap();
  if (lseek(fd_, static_cast<off_t>(resume), SEEK_SET) < 0) {
    error_ = errno;
    ended_ = true;
    return false;
  }
  return true;
}

bool LineReader::NextFound(Line& line) {
  const std::uint8_t* const buffer = data_;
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
    // Known to be ASCII when the line lies within the block of its end, which is all ASCII.
    const bool ascii = newline != nullptr && blockAscii_ && begin_ >= blockStart_;
    if (length > maxLine_) line = {{}, ++lineNumber_, true, false};
    else line = {{buffer + begin_, length}, ++lineNumber_, false, ascii};
    begin_ = next;
    return true;
  }
}

const std::uint8_t* LineReader::FindNewline(std::size_t from) {
  while (from < end_) {
    if (from - blockStart_ >= blockSize_) ScanBlock(from);  // wraps past blockSize_ when before it
    const std::size_t offset = from - blockStart_;
    std::size_t word = offset / 64;
    if (const std::uint64_t after = bits_[word] >> (offset % 64); after != 0) {
      return data_ + from + std::countr_zero(after);
    }
    for (++word; word < blockWords_; ++word) {
      if (bits_[word] != 0) return data_ + blockStart_ + 64 * word + std::countr_zero(bits_[word]);
    }
    from = blockStart_ + blockSize_;
  }
  return nullptr;
}

void LineReader::ScanBlock(std::size_t from) {
  blockStart_ = from;
  blockSize_ = std::min(kBlockSize, end_ - from);
  blockWords_ = (blockSize_ + 63) / 64;
  blockAscii_ = findNewlines_(data_ + from, blockSize_, bits_);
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
  if (mapped_ != nullptr && !LeaveMapping()) return false;
  blockStart_ = kNoBlock;  // the bytes move, and more come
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
  return true;
}

}  // namespace digest
