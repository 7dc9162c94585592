/*
 * Holds one control's saved properties as a map from name to Variant. Each read and write is
 * logged as a Bag entry before any injected failure for that key raises.
 */
#include "host/memory/property_bag.h"

#include "platform/error.h"

namespace host::memory {

using platform::Variant;

Variant MemoryPropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue) {
  if (log_ != nullptr)
    log_->Add(
        {.action = Action::Bag, .text = "ReadProperty \"" + std::string(name) + "\"", .member = std::string(name)});
  if (auto f = readFailures_.find(name); f != readFailures_.end()) platform::Raise(f->second);
  auto it = entries_.find(name);
  // A key never stored reads as the caller's default.
  return it == entries_.end() ? defaultValue : it->second;
}

void MemoryPropertyBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) {
  if (log_ != nullptr)
    log_->Add({.action = Action::Bag,
               .text = "WriteProperty \"" + std::string(name) + "\" = " + Describe(value),
               .member = std::string(name),
               .values = {value}});
  if (auto f = writeFailures_.find(name); f != writeFailures_.end()) platform::Raise(f->second);
  // Equal to its default: nothing is stored, and an older entry must not survive either.
  if (value.type() != platform::VarType::Object && value == defaultValue) {
    entries_.erase(std::string(name));
    return;
  }
  // Put, unlike this, stores without logging, failure checks or the default rule.
  entries_[std::string(name)] = value;
}

}  // namespace host::memory
