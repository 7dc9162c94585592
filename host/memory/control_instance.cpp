/*
 * Connects one control to the reference host. Each thing the control asks of its container is
 * first checked against the host's injected failures and then appended to the host's log, so an
 * injected failure raises before anything is recorded. Raised events are logged by value and then
 * passed to the host's onEvent handler. Focus moves go through focus.h, and container events
 * become Host entries.
 */
#include "host/memory/control_instance.h"

#include "host/memory/focus.h"

namespace host::memory {

using platform::Variant;

namespace {
constexpr std::string_view kSite = "UserControl";
}  // namespace

ControlInstance::ControlInstance(MemoryHost& host, std::shared_ptr<UserControl> control)
    : SiteBase(host, std::move(control)), host_(host) {
  // The constituents come from the shared MemoryClasses table, so every instance on this host
  // makes the same kinds.
  Site(MemoryClasses());
}

void ControlInstance::Record(ContainerEvent event) {
  std::string text(NameOf(event));
  // A Resize entry carries the extent at the moment it is recorded, for example "Resize 3000 x
  // 400".
  if (event == ContainerEvent::Resize) text += " " + Describe(extentWidth) + " x " + Describe(extentHeight);
  host_.log.Add(Action::Host, std::move(text));
}

void ControlInstance::FocusOn(Constituent& c) { MoveFocus(*this, c.name()); }

void ControlInstance::Using(std::string_view subject, Access access, std::string_view member,
                            std::span<const Variant> values) {
  // Checking before logging means a use that an injected failure stops leaves no entry.
  host_.Check(std::string(subject) + "." + std::string(member), access);
  host_.log.Add(LogEntry::Use(subject, access, member, values));
}

void ControlInstance::Picture(const host::Picture& value) {
  host_.Check("UserControl.Picture", Access::Set);
  host_.log.Add({.action = Action::Set,
                 .text = value.empty() ? "UserControl.Picture = Nothing" : "UserControl.Picture = <picture>",
                 .subject = std::string(kSite),
                 .member = "Picture"});
  // The base class stores the picture only after the check and the log entry have succeeded.
  SiteBase::Picture(value);
}

void ControlInstance::PropertyChanged(std::string_view name) {
  host_.Check("UserControl.PropertyChanged", Access::Call);
  host_.log.Add({.action = Action::PropertyChanged,
                 .text = "PropertyChanged \"" + std::string(name) + "\"",
                 .subject = std::string(kSite),
                 .member = std::string(name)});
}

void ControlInstance::RaiseEvent(std::int32_t dispid, ByRefArgs args) {
  // Arguments are copied into the entry before the host's handler runs, so changes the handler
  // makes through the references do not appear in the log.
  LogEntry entry{.action = Action::RaiseEvent, .member = EventName(dispid)};
  entry.text = "RaiseEvent " + entry.member + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    entry.text += (i ? ", " : "") + Describe(*args[i]);
    entry.values.push_back(*args[i]);
  }
  entry.text += ")";
  host_.log.Add(std::move(entry));
  // Without an onEvent handler the event is only logged.
  if (host_.onEvent) host_.onEvent(dispid, args);
}

std::int32_t ControlInstance::MsgBox(const platform::BStr& prompt, std::int32_t buttons) {
  host_.Check("UserControl.MsgBox", Access::Call);
  host_.log.Add({.action = Action::MsgBox,
                 .text = "MsgBox " + Quote(prompt) + ", " + std::to_string(buttons),
                 .subject = std::string(kSite),
                 .member = "MsgBox",
                 .prompt = prompt,
                 .buttons = buttons});
  // No box is shown. The answer is whatever the test set, OK unless changed.
  return host_.msgBoxAnswer;
}

void ControlInstance::DoEvents() {
  host_.Check("UserControl.DoEvents", Access::Call);
  // An injected DoEvents failure raises here, before the DoEvents entry is logged and before any
  // queued work runs.
  host_.DoEvents();
}

}  // namespace host::memory
