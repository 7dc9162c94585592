#include "tools/sealtext/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sealtext {

InputFile::~InputFile() {
  if (owned_) close(fd_);
}

bool InputFile::Open(const std::string& path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
    return true;
  }
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  owned_ = true;
  struct stat info;
  const int failure = fstat(fd_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (failure != 0) {
    error_ = "cannot read " + path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace sealtext
