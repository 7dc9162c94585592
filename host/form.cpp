/*
 * Helpers for reading controls from a form file. KeyRecorder notes each property name a control
 * reads or writes, handing back a read's default unchanged. CheckKeys refuses the first saved
 * entry whose key is not among those names. The remaining functions build FormFileErrors that
 * quote the control's name and carry the file line where one is known.
 */
#include "host/form.h"

#include "platform/quote.h"

namespace host {

platform::Variant KeyRecorder::ReadProperty(std::string_view name, const platform::Variant& defaultValue) {
  keys.emplace(name);
  return defaultValue;
}

void KeyRecorder::WriteProperty(std::string_view name, const platform::Variant&, const platform::Variant&) {
  keys.emplace(name);
}

void CheckKeys(const SavedControl& saved, const KeySet& keys) {
  for (const auto& e : saved.entries) {
    if (keys.contains(e.key)) continue;
    std::string known;
    // The message lists every known key, comma-separated, in the set's iteration order.
    for (const auto& k : keys) known += (known.empty() ? "" : ", ") + k;
    throw FormFileError(e.line, "control " + platform::Quote(saved.name) + " (" + saved.progId + ") has no property " +
                                    platform::Quote(e.key) + "; its keys are " + known);
  }
}

void CheckNewName(std::string_view name, bool taken) {
  // The form of the name is checked first, so a name that is both malformed and taken reports as
  // malformed.
  if (!IsFormName(name))
    platform::Raise(platform::kInvalidCall, platform::Quote(name) + " cannot name a control in a form file");
  if (taken) platform::Raise(platform::kInvalidCall, "The form already has a control named " + platform::Quote(name));
}

FormFileError CouldNotSave(const std::string& name, const platform::RuntimeError& error) {
  // A failed save has no line in the file, so the error carries 0.
  return {0, "control " + platform::Quote(name) + " could not save its properties: " + error.what()};
}

FormFileError NotOnForm(const SavedControl& saved, const std::string* progIdOnForm) {
  if (progIdOnForm == nullptr) return {saved.line, "this form has no control named " + platform::Quote(saved.name)};
  return {saved.line, "control " + platform::Quote(saved.name) + " is a " + *progIdOnForm + " on this form, not a " +
                          platform::Quote(saved.progId)};
}

FormFileError Refused(const Refusal& refusal) {
  return {refusal.saved->line,
          "control " + platform::Quote(refusal.saved->name) + " refuses its saved properties: " + refusal.error.what()};
}

}  // namespace host
