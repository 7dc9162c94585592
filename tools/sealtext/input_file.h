// A file the command reads, named on its command line; "-" is standard input.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sealtext {

// Closes the descriptor it opened; standard input stays open.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file for reading; "-" is standard input. A directory is refused here, since reading
  // one fails only later. On failure, error() says why (with the path) and false is returned.
  bool Open(const std::string& path);
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  std::string error_;
};

// While it lives, a SIGBUS from reading the watched mapping (its file shortened by another process
// after it was mapped) does not end the command: the lost pages are mapped again as zeros and
// shortened() becomes true, so that the command can stop before it writes anything read from
// them. A SIGBUS anywhere else ends the command as it would have. One at a time.
class ShortenedFileGuard {
 public:
  explicit ShortenedFileGuard(std::span<const std::uint8_t> mapping);
  ~ShortenedFileGuard();
  ShortenedFileGuard(const ShortenedFileGuard&) = delete;
  ShortenedFileGuard& operator=(const ShortenedFileGuard&) = delete;

  // Watches another mapping (empty: none), when the reader has left the one it had.
  void Watch(std::span<const std::uint8_t> mapping);
  bool shortened() const;
};

}  // namespace sealtext
