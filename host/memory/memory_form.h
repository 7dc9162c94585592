// A form on the reference host: named controls whose properties are saved as the text of a form
// file and restored from it, as on the Qt host (host/form.h: SaveText, LoadText, Find).
#pragma once

#include <memory>
#include <string>

#include "host/form.h"
#include "host/memory/control_instance.h"
#include "host/memory/memory_host.h"

namespace host::memory {

// A host for scratch controls: the locale and clock of `like`; what its controls log, raise and
// queue for DoEvents goes nowhere, and its message boxes answer OK.
MemoryHost SilentHost(const MemoryHost& like);
using ScratchInstance = host::Scratch<MemoryHost, ControlInstance>;

class MemoryForm : public host::Form<std::unique_ptr<ControlInstance>, ScratchInstance> {
 public:
  explicit MemoryForm(MemoryHost& host) : host_(host) {}

  // Places a new control: Initialize, then Resize to the extent it has after Initialize. A name
  // a form file cannot hold, or one the form has, is error 5.
  ControlInstance& Add(std::string name, ControlFactory factory);

 private:
  std::unique_ptr<ScratchInstance> NewScratch(const std::string& name, const ControlFactory& factory) const override;

  MemoryHost& host_;
};

}  // namespace host::memory
