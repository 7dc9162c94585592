/*
 * Places controls on a reference-host form and makes the scratch controls the form asks for on a
 * host that keeps nothing.
 */
#include "host/memory/memory_form.h"

namespace host::memory {

MemoryHost SilentHost(const MemoryHost& like) {
  // A fresh host has an empty log, no failures, no queue and no onEvent, so scratch controls leave
  // no trace on the real host.
  MemoryHost silent;
  silent.locale = like.locale;
  silent.clock = like.clock;
  return silent;
}

ControlInstance& MemoryForm::Add(std::string name, ControlFactory factory) {
  CheckNewName(name);
  auto control = std::make_unique<ControlInstance>(host_, factory());
  control->Initialize();
  // The Resize follows Initialize so that it carries the extent Initialize left.
  control->Resize(control->extentWidth, control->extentHeight);
  ControlInstance& placed = *control;
  // The reference is taken before ownership moves into the form. The pointed-to instance does not
  // move.
  Enroll(std::move(name), std::move(factory), std::move(control));
  return placed;
}

std::unique_ptr<ScratchInstance> MemoryForm::NewScratch(const std::string&, const ControlFactory& factory) const {
  return std::make_unique<ScratchInstance>(SilentHost(host_), factory());
}

}  // namespace host::memory
