#include "host/memory/memory_form.h"

namespace host::memory {

namespace {
MemoryHost Silent(const MemoryHost& like) {
  MemoryHost silent;
  silent.locale = like.locale;
  silent.clock = like.clock;
  return silent;
}
}  // namespace

ScratchInstance::ScratchInstance(const MemoryHost& like, std::shared_ptr<UserControl> control)
    : host_(Silent(like)), control_(host_, std::move(control)) {}

ControlInstance& MemoryForm::Add(std::string name, ControlFactory factory) {
  CheckNewName(name);
  auto control = std::make_unique<ControlInstance>(host_, factory());
  control->Initialize();
  control->Resize(control->width, control->height);
  ControlInstance& placed = *control;
  Enroll(std::move(name), std::move(factory), std::move(control));
  return placed;
}

std::unique_ptr<ScratchInstance> MemoryForm::NewScratch(const std::string&, const ControlFactory& factory) const {
  return std::make_unique<ScratchInstance>(host_, factory());
}

}  // namespace host::memory
