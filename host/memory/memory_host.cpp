/*
 * Keeps injected failures per member name, with several allowed per name. Check raises the first
 * failure whose access overlaps the one asked about.
 */
#include "host/memory/memory_host.h"

#include "platform/error.h"

namespace host::memory {

void MemoryHost::Fail(std::string member, std::int32_t number, Access access) {
  failures_.emplace(std::move(member), Failure{number, access});
}

void MemoryHost::Check(std::string_view member, Access access) const {
  auto [first, last] = failures_.equal_range(member);
  for (auto it = first; it != last; ++it)
    if ((static_cast<int>(it->second.access) & static_cast<int>(access)) != 0) platform::Raise(it->second.number);
}

void MemoryHost::DoEvents() {
  log.Add(Action::DoEvents, "DoEvents");
  std::deque<std::function<void()>> work;
  // Swapping the queue out before running means work can queue more without disturbing the loop.
  work.swap(queue_);
  for (auto& w : work) w();
}

}  // namespace host::memory
