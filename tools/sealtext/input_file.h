// A file the command reads, named on its command line; "-" is standard input.
#pragma once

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

}  // namespace sealtext
