/*
 * Keeps the one focus holder in ControlInstance::focus and turns each change into a Host log entry
 * plus the LostFocus or GotFocus the control expects.
 */
#include "host/memory/focus.h"

#include <string>
#include <utility>

#include "host/memory/control_instance.h"

namespace host::memory {

void MoveFocus(ControlInstance& instance, std::string_view to) {
  if (instance.focus == to) return;
  // The holder is replaced before any handler runs, so a handler that reads focus sees the new
  // holder.
  std::string from = std::exchange(instance.focus, std::string(to));
  instance.host().log.Add(Action::Host, "Focus " + (to.empty() ? std::string("elsewhere") : std::string(to)));
  if (!from.empty() && from != kControlItself) instance.Fire(from, event::kLostFocus);
  if (to == kControlItself && from.empty()) instance.control().UserControl_GotFocus();
}

void EnterControl(ControlInstance& instance) {
  if (!instance.focus.empty()) return;
  const MemoryConstituent* first = nullptr;
  for (const auto& c : instance.constituents())
    if (c->TakesFocus() && c->visible && (first == nullptr || c->tabIndex < first->tabIndex)) first = c.get();
  MoveFocus(instance, first != nullptr ? std::string_view(first->name()) : kControlItself);
}

}  // namespace host::memory
