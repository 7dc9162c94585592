#include "tools/sealtext/wrap.h"

#include <desklets/secret.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "digest/line_reader.h"
#include "digest/stored_lines.h"
#include "platform/error.h"
#include "tools/sealtext/output.h"
#include "tools/sealtext/password_lines.h"

namespace sealtext {

namespace {

constexpr int kExitSkipped = 1;
constexpr int kExitCannotRead = 2;
constexpr int kExitCannotWrite = 3;
// Lines in flight for each job: enough that no job waits for the writer, few enough that memory
// stays small whatever the input's length.
constexpr std::size_t kWindowPerJob = 4;

// One line between reading and writing.
struct Slot {
  enum class State { Free, Waiting, Running, Done };
  State state = State::Free;
  long line = 0;
  std::string id;
  digest::DigestBytes digest{};
  std::string wrapped;  // Done: the wrapped value, or empty when it failed
  std::string failure;  // Done and failed: why
};

// The window of lines in flight: the reader fills slots in input order, the jobs wrap them in any
// order, the writer empties them in input order.
class Window {
 public:
  Window(std::size_t size, const digest::Argon2Parameters& parameters) : slots_(size), parameters_(parameters) {}

  // The slot for the next line read, or null while the window is full.
  Slot* NextToFill() {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[filled_ % slots_.size()];
    return slot.state == Slot::State::Free ? &slot : nullptr;
  }
  void Filled() {
    {
      std::lock_guard lock(mutex_);
      slots_[filled_ % slots_.size()].state = Slot::State::Waiting;
      ++filled_;
    }
    workAdded_.notify_one();
  }
  bool Empty() {
    std::lock_guard lock(mutex_);
    return written_ == filled_;
  }
  // The next slot in input order once it is done, waiting for it; null when nothing is in flight.
  Slot* NextDone() {
    std::unique_lock lock(mutex_);
    if (written_ == filled_) return nullptr;
    Slot& slot = slots_[written_ % slots_.size()];
    while (alone_ && slot.state != Slot::State::Done) WrapNext(lock);
    workDone_.wait(lock, [&] { return slot.state == Slot::State::Done; });
    return &slot;
  }
  // No job could be started: the caller's thread wraps each line when it is to be written.
  void WorkHere() {
    std::lock_guard lock(mutex_);
    alone_ = true;
  }
  // The next slot in input order if it is done, without waiting.
  Slot* NextDoneNow() {
    std::lock_guard lock(mutex_);
    if (written_ == filled_) return nullptr;
    Slot& slot = slots_[written_ % slots_.size()];
    return slot.state == Slot::State::Done ? &slot : nullptr;
  }
  void Written(Slot& slot) {
    std::lock_guard lock(mutex_);
    slot.state = Slot::State::Free;
    slot.id.clear();
    slot.wrapped.clear();
    slot.failure.clear();
    desklets::wipeSecret(slot.digest.data(), slot.digest.size());
    ++written_;
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    workAdded_.notify_all();
  }

  // A job's loop: wraps waiting slots, oldest first, until the window stops.
  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      workAdded_.wait(lock, [&] { return stopping_ || claimed_ < filled_; });
      if (stopping_) return;
      WrapNext(lock);
    }
  }

 private:
  // Wraps the oldest waiting slot, with the lock released meanwhile.
  void WrapNext(std::unique_lock<std::mutex>& lock) {
    Slot& slot = slots_[claimed_++ % slots_.size()];
    slot.state = Slot::State::Running;
    lock.unlock();
    try {
      slot.wrapped = digest::WrapDigest(slot.digest, parameters_);
    } catch (const platform::RuntimeError& e) {
      slot.failure = "error " + std::to_string(e.number()) + ": " + e.what();
    } catch (const std::exception& e) {
      slot.failure = e.what();
    }
    lock.lock();
    slot.state = Slot::State::Done;
    workDone_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable workAdded_;
  std::condition_variable workDone_;
  std::vector<Slot> slots_;
  digest::Argon2Parameters parameters_;
  std::size_t filled_ = 0;   // lines put in, in input order
  std::size_t claimed_ = 0;  // lines a job took
  std::size_t written_ = 0;  // lines taken out
  bool stopping_ = false;
  bool alone_ = false;  // no job threads: NextDone wraps
};

}  // namespace

std::size_t AvailableCores() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  return std::max(1u, std::thread::hardware_concurrency());
}

int RunWrap(const WrapOptions& options) {
  const std::size_t jobs = options.jobs == 0 ? AvailableCores() : options.jobs;
  Window window(jobs * kWindowPerJob, options.parameters);
  std::vector<std::thread> workers;
  workers.reserve(jobs);
  // A process or user out of threads (ulimit -u, a pids limit) gets fewer jobs, down to none: the
  // lines are then wrapped on this thread, to the same values.
  for (std::size_t k = 0; k < jobs; ++k) {
    try {
      workers.emplace_back([&window] { window.Work(); });
    } catch (const std::system_error& e) {
      Message("wrap: only " + std::to_string(k) + " of " + std::to_string(jobs) +
              " jobs could be started (no thread: " + e.what() + "); wrapping with " +
              (k == 0 ? std::string("the reading thread alone") : std::to_string(k)));
      if (k == 0) window.WorkHere();
      break;
    }
  }

  Output out(STDOUT_FILENO);
  digest::LineReader reader(STDIN_FILENO, digest::kMaxDigestLine);
  long skipped = 0;
  // Writes one done line; false once output cannot be written.
  const auto write = [&](Slot& slot) {
    if (slot.failure.empty()) {
      out.Append(slot.id);
      out.Append("\t");
      out.Append(slot.wrapped);
      out.Append("\n");
    } else {
      ++skipped;
      Message("wrap: line " + std::to_string(slot.line) + ": " + slot.failure + "; line skipped");
    }
    window.Written(slot);
    return !out.failed();
  };

  bool written = true;
  digest::LineReader::Line line;
  while (written) {
    // Whatever is done goes out first, in order.
    while (written) {
      Slot* done = window.NextDoneNow();
      if (done == nullptr) break;
      written = write(*done);
    }
    if (!written) break;
    Slot* slot = window.NextToFill();
    if (slot == nullptr) {  // the window is full: the oldest line must be written first
      written = write(*window.NextDone());
      continue;
    }
    if (reader.Next(line)) {
      const auto skip = [&](const char* why) {
        ++skipped;
        Message("wrap: line " + std::to_string(line.number) + ": " + why + "; line skipped");
      };
      const digest::StoredLine stored = digest::ParseStoredLine(line);
      if (stored.kind == digest::StoredLine::Kind::Empty) continue;
      if (stored.kind == digest::StoredLine::Kind::Malformed) {
        skip(stored.fault);
        continue;
      }
      slot->line = line.number;
      slot->id = digest::StoredLineId(stored, line.number);
      slot->digest = stored.digest;
      window.Filled();
      continue;
    }
    if (reader.ended()) break;
    // Nothing more to read yet: what is done is written before waiting for input.
    if (!reader.InputReady()) {
      if (window.Empty()) {
        written = out.Flush();
        if (written) reader.Fill();
      } else {
        written = write(*window.NextDone());
      }
      continue;
    }
    reader.Fill();
  }
  while (written) {
    Slot* done = window.NextDone();
    if (done == nullptr) break;
    written = write(*done);
  }
  if (written) written = out.Flush();
  window.Stop();
  for (std::thread& worker : workers) worker.join();

  if (!written) {
    Message("wrap: " + out.FailureText() + "; stopped");
    return kExitCannotWrite;
  }
  if (reader.error() != 0) {
    Message(std::string("wrap: cannot read standard input: ") + std::strerror(reader.error()));
    return kExitCannotRead;
  }
  return skipped > 0 ? kExitSkipped : 0;
}

}  // namespace sealtext
