// The reference host: a headless, deterministic container for controls.
//
// It creates a control's constituents from the control's design-time data, delivers the
// container's events, records everything the control asks of it in an ordered log, and lets
// tests inject failures into any member of any constituent and queue work for DoEvents.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/memory/log.h"
#include "host/site.h"
#include "host/user_control.h"
#include "platform/date.h"
#include "platform/locale.h"

namespace host::memory {

// The services every control on the host shares: locale and clock (HostServices), and these.
class MemoryHost : public HostServices {
 public:
  std::int32_t msgBoxAnswer = kMsgBoxResultOk;
  Log log;

  // The host's handler of the controls' raised events: (event DISPID, arguments by reference).
  std::function<void(std::int32_t, ByRefArgs)> onEvent;

  // Makes a member fail with the given error number until cleared. `member` is
  // "<constituent>.<member>" ("pngFront.Visible", "Txt.Text"), or "UserControl.<member>" for the
  // container's side: Width, Height, Picture, PropertyChanged, MsgBox, DoEvents. Property bags
  // have failures of their own (MemoryPropertyBag::FailRead, FailWrite).
  void Fail(std::string member, std::int32_t number, Access access = Access::Any);
  void ClearFailures() { failures_.clear(); }
  // Raises the injected error for this access, if any.
  void Check(std::string_view member, Access access) const;

  // Work run by the next DoEvents, in order (work queued while it runs waits for the next one).
  void QueueForDoEvents(std::function<void()> work) { queue_.push_back(std::move(work)); }
  void DoEvents();

 private:
  struct Failure {
    std::int32_t number;
    Access access;
  };
  std::multimap<std::string, Failure, std::less<>> failures_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace host::memory
