// One control placed on the reference host: its site, its constituents and its extent.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/memory/constituents.h"
#include "host/memory/memory_host.h"
#include "host/site.h"
#include "host/user_control.h"

namespace host::memory {

class ControlInstance : public SiteBase {
 public:
  // Creates the constituents from the control's design-time data (bottom of the stacking order
  // first) and hands the control its site. Delivers nothing yet: call Initialize next. The
  // container's events (SiteBase) are each logged as a Host entry.
  ControlInstance(MemoryHost& host, std::shared_ptr<UserControl> control);

  MemoryHost& host() { return host_; }

  MemoryConstituent& constituent(std::string_view name) { return Named<MemoryConstituent>(name); }
  MemoryLabel& label(std::string_view name) { return Named<MemoryLabel>(name); }
  MemoryTextBox& textBox(std::string_view name) { return Named<MemoryTextBox>(name); }
  MemoryLine& line(std::string_view name) { return Named<MemoryLine>(name); }
  MemoryObject& object(std::string_view name) { return Named<MemoryObject>(name); }

  // The focus holder: a constituent's name, "UserControl" for the control itself, "" when the
  // focus is outside the control (see focus.h).
  std::string focus;

  // Checks the failures injected for "<subject>.<member>", then logs the use.
  void Using(std::string_view subject, Access access, std::string_view member,
             std::span<const platform::Variant> values) override;
  // Moves the focus to the constituent (focus.h).
  void FocusOn(Constituent& c) override;

  // What the control asks of its container, each checked for injected failures and logged.
  void Picture(const host::Picture& value) override;
  void PropertyChanged(std::string_view name) override;
  void RaiseEvent(std::int32_t dispid, ByRefArgs args) override;
  std::int32_t MsgBox(const platform::BStr& prompt, std::int32_t buttons) override;
  void DoEvents() override;

 protected:
  void Record(ContainerEvent event) override;

 private:
  MemoryHost& host_;
};

}  // namespace host::memory
