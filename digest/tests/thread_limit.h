// A child process short of threads, as under `ulimit -u` or a pids limit: the kernel's limit on a
// user's processes and threads (RLIMIT_NPROC), for real.
//
// Run as root, the child becomes a user id of its own that no other process has, and may make
// `threads` threads besides itself. The limit does not hold for root, so a test that cannot leave
// root (no CAP_SETUID) is skipped. Run as another user, whose other processes count too, only
// `threads` = 0 can be had: RLIMIT_NPROC at 0 leaves no thread at all.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace digest_test {

// The exit status of a child whose limit does not hold: the test is skipped.
inline constexpr int kThreadLimitNotHeld = 77;

// Whether exactly `threads` more threads can be made, all of them alive at once.
inline bool OnlyThreadsCanBeMade(unsigned threads) {
  std::promise<void> go;
  const std::shared_future<void> released = go.get_future().share();
  std::vector<std::thread> made;
  made.reserve(threads + 1);
  for (unsigned i = 0; i <= threads; ++i) {
    try {
      made.emplace_back([released] { released.wait(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  go.set_value();
  const bool held = made.size() == threads;
  for (std::thread& t : made) t.join();
  return held;
}

// Enters the limit in this (child) process: false when it cannot be had as asked.
inline bool EnterThreadLimit(unsigned threads) {
  if (geteuid() == 0) {
    // A user id of its own, far above any the system hands out.
    const uid_t own = 1'700'000'000 + static_cast<uid_t>(getpid() % 1'000'000);
    if (setgroups(0, nullptr) != 0 || setgid(own) != 0 || setuid(own) != 0) return false;
  } else if (threads != 0) {
    return false;
  }
  // The child is one of the user's tasks already.
  const rlim_t tasks = threads == 0 ? 0 : threads + 1;
  const rlimit limit{tasks, tasks};
  return setrlimit(RLIMIT_NPROC, &limit) == 0 && OnlyThreadsCanBeMade(threads);
}

// Runs `child` in a forked child under the limit: its status (0 when it returns true, 1 when
// false, 2 when it throws), kThreadLimitNotHeld when the limit could not be had, or 128 plus the
// signal that ended it.
inline int UnderThreadLimit(unsigned threads, const std::function<bool()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!EnterThreadLimit(threads)) _exit(kThreadLimitNotHeld);
    int status = 2;
    try {
      status = child() ? 0 : 1;
    } catch (...) {
    }
    _exit(status);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace digest_test
