// Saved properties reach a control all or nothing: they are tried on a scratch control of the same
// kind first, one no one sees on a host whose events and message boxes go nowhere, and only once
// it has taken them are they applied to the real control. A control may change some of its state
// before the step that refuses a value; the scratch control takes that half-done state instead.
#pragma once

#include <optional>
#include <span>

#include "host/form_file.h"
#include "platform/error.h"

namespace host {

// Why a control refused its saved properties.
struct Refusal {
  const SavedControl* saved;
  platform::RuntimeError error;  // of the step that failed
};

// For each saved control in order, `scratch(saved)` gives a new control of its kind (a pointer to
// one with Initialize and ReadProperties), which gets Initialize and then ReadProperties of the
// saved entries. Only when every scratch control has taken its own does `apply(saved)` hand each
// saved control to its real control, in order. Gives the first refusal, having applied nothing;
// anything but a run-time error (a FormFileError from `scratch`) reaches the caller as it is.
template <class MakeScratch, class Apply>
std::optional<Refusal> TryThenApply(std::span<SavedControl> saved, MakeScratch scratch, Apply apply) {
  for (SavedControl& c : saved) {
    SavedBag bag(c);
    try {
      const auto control = scratch(c);
      control->Initialize();
      control->ReadProperties(bag);
    } catch (const platform::RuntimeError& error) {
      return Refusal{&c, error};
    }
  }
  for (SavedControl& c : saved) apply(c);
  return std::nullopt;
}

}  // namespace host
