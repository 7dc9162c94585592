#include "tools/sealtext/input_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace sealtext {

namespace {

std::atomic<std::uintptr_t> watchedBegin{0};
std::atomic<std::uintptr_t> watchedEnd{0};
std::uintptr_t pageSize = 4096;
volatile sig_atomic_t shortenedInput = 0;
struct sigaction previousBusAction;

void OnBusError(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (at >= watchedBegin.load() && at < watchedEnd.load()) {
    void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
    if (mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      shortenedInput = 1;
      return;  // the read is done again, on zeros
    }
  }
  // Not ours: the read faults again under the action that was there before.
  sigaction(SIGBUS, &previousBusAction, nullptr);
}

}  // namespace

ShortenedFileGuard::ShortenedFileGuard(std::span<const std::uint8_t> mapping) {
  pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  shortenedInput = 0;
  Watch(mapping);
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previousBusAction);
}

ShortenedFileGuard::~ShortenedFileGuard() {
  sigaction(SIGBUS, &previousBusAction, nullptr);
  Watch({});
}

void ShortenedFileGuard::Watch(std::span<const std::uint8_t> mapping) {
  watchedEnd = 0;
  watchedBegin = reinterpret_cast<std::uintptr_t>(mapping.data());
  watchedEnd = reinterpret_cast<std::uintptr_t>(mapping.data() + mapping.size());
}

bool ShortenedFileGuard::shortened() const { return shortenedInput != 0; }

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
