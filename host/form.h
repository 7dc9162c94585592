// A form: named controls whose properties are saved as the text of a form file (form_file.h) and
// restored from it, on any host. A host's form (QtForm, MemoryForm) derives from Form, places its
// controls, and makes the scratch controls a load tries the saved properties on first.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/form_file.h"
#include "host/try_then_apply.h"
#include "host/user_control.h"
#include "platform/classinfo.h"
#include "platform/error.h"

namespace host {

using ControlFactory = std::function<std::shared_ptr<UserControl>()>;

// The keys a control saves or loads (by name).
using KeySet = std::set<std::string, std::less<>>;

// Records the keys a control reads and writes, and stores nothing.
class KeyRecorder : public PropertyBag {
 public:
  platform::Variant ReadProperty(std::string_view name, const platform::Variant& defaultValue) override;
  void WriteProperty(std::string_view name, const platform::Variant&, const platform::Variant&) override;
  KeySet keys;
};

// A saved entry under a key the control never saves would be dropped without a word: throws
// FormFileError on the line of the first such entry, naming the keys the control has.
void CheckKeys(const SavedControl& saved, const KeySet& keys);

// Refuses a control name a form file cannot hold, or one the form has already (error 5).
void CheckNewName(std::string_view name, bool taken);

// The errors of saving and loading a form, as FormFileError says them.
FormFileError CouldNotSave(const std::string& name, const platform::RuntimeError& error);
// The form has no control of the saved one's name, or (`progIdOnForm`) one of another class.
FormFileError NotOnForm(const SavedControl& saved, const std::string* progIdOnForm);
// On the line of the control that refused.
FormFileError Refused(const Refusal& refusal);

// What a load tries saved properties on first, whatever its host.
class AnyScratch {
 public:
  virtual ~AnyScratch() = default;
  virtual void Initialize() = 0;
  virtual void ReadProperties(PropertyBag& bag) = 0;
  virtual void WriteProperties(PropertyBag& bag) = 0;
};

// A control no one sees, on a host of its own that the caller made silent: whatever the control
// raises, shows or queues there goes nowhere.
template <class Host, class Control>
class Scratch : public AnyScratch {
 public:
  template <class... Args>
  explicit Scratch(Host silent, Args&&... args)
      : host_(std::move(silent)), control_(host_, std::forward<Args>(args)...) {}

  void Initialize() override { control_.Initialize(); }
  void ReadProperties(PropertyBag& bag) override { control_.ReadProperties(bag); }
  void WriteProperties(PropertyBag& bag) override { control_.WriteProperties(bag); }

 private:
  Host host_;
  Control control_;
};

// `Handle` holds a placed control (get() gives it, or null once it is gone); `Scratch` is the
// host's Scratch.
template <class Handle, class Scratch>
class Form {
 public:
  using Control = std::remove_pointer_t<decltype(std::declval<const Handle&>().get())>;

  virtual ~Form() = default;

  // The control of that name; null when there is none, or it is gone.
  Control* Find(std::string_view name) const {
    for (const auto& e : controls_)
      if (e.name == name) return e.control.get();
    return nullptr;
  }

  // The text of a form file holding every control's properties (WriteProperties), in the order
  // the controls were placed. Throws FormFileError (on no line) when a control cannot write its
  // properties, or the form is beyond the limits of a form file.
  std::string SaveText() const {
    std::vector<SavedControl> saved;
    for (const auto& e : controls_) {
      Control* control = e.control.get();
      if (control == nullptr) continue;
      SavedControl c{e.name, ProgIdOf(*control), {}, 0};
      SavedBag bag(c);
      try {
        control->WriteProperties(bag);
      } catch (const platform::RuntimeError& error) {
        throw CouldNotSave(e.name, error);
      }
      saved.push_back(std::move(c));
    }
    try {
      return WriteFormFile(saved);
    } catch (const platform::RuntimeError& error) {
      throw FormFileError(0, error.what());
    }
  }

  // Places a control: `make(name, control)` makes its site, which has delivered nothing yet; then
  // Initialize, and Resize to `extent` (twips), by default the extent it has after Initialize. A
  // control that fails goes again, and the error reaches the caller.
  template <class Make>
  Control& Place(std::string name, ControlFactory factory, std::optional<std::pair<float, float>> extent, Make make) {
    CheckNewName(name);
    Control* control = make(name, factory());
    try {
      control->Initialize();
      control->Resize(extent ? extent->first : control->Width(), extent ? extent->second : control->Height());
    } catch (...) {
      delete control;
      throw;
    }
    Enroll(std::move(name), std::move(factory), control);
    return *control;
  }

  // Restores each control the text names (ReadProperties). The whole text is checked first, and
  // the properties are tried on scratch controls (TryThenApply), so a text that is malformed,
  // names a control the form lacks or of another class, or holds a value a control refuses or a
  // key it neither saves nor loads, changes nothing. Throws FormFileError naming the line.
  void LoadText(std::string_view text) {
    std::vector<SavedControl> saved = ReadFormFile(text);
    std::map<std::string, KeySet, std::less<>> keysOf;  // by class, learnt from a new control
    const auto scratch = [&](const SavedControl& c) {
      const Entry& entry = EntryFor(c);
      auto known = keysOf.find(c.progId);
      if (known == keysOf.end()) known = keysOf.emplace(c.progId, KeysOf(*NewScratch(entry.name, entry.factory))).first;
      CheckKeys(c, known->second);
      return NewScratch(entry.name, entry.factory);
    };
    const auto apply = [&](SavedControl& c) {
      SavedBag bag(c);
      EntryFor(c).control.get()->ReadProperties(bag);
    };
    if (const auto refusal = TryThenApply(saved, scratch, apply)) throw Refused(*refusal);
  }

 protected:
  // Call before placing a control, then Enroll it once placed.
  void CheckNewName(std::string_view name) const { host::CheckNewName(name, Find(name) != nullptr); }
  void Enroll(std::string name, ControlFactory factory, Handle control) {
    controls_.push_back({std::move(name), std::move(factory), std::move(control)});
  }

 private:
  struct Entry {
    std::string name;
    ControlFactory factory;
    Handle control;
  };

  // A new control of the kind `factory` makes, on a host no one sees whose events and message
  // boxes go nowhere, in the placed controls' locale. Delivered nothing yet.
  virtual std::unique_ptr<Scratch> NewScratch(const std::string& name, const ControlFactory& factory) const = 0;

  static std::string ProgIdOf(Control& control) { return std::string(control.control().Class().progId); }

  // The keys a control of this kind saves and loads, learnt from a new one: what it writes when
  // saved, and what it reads when loaded.
  static KeySet KeysOf(Scratch& fresh) {
    fresh.Initialize();
    KeyRecorder recorder;
    fresh.WriteProperties(recorder);
    fresh.ReadProperties(recorder);
    return std::move(recorder.keys);
  }

  // The placed control the saved one names; FormFileError when the form has none of that name
  // and class.
  const Entry& EntryFor(const SavedControl& saved) const {
    for (const auto& e : controls_) {
      if (e.name != saved.name || e.control.get() == nullptr) continue;
      const std::string progId = ProgIdOf(*e.control.get());
      if (progId != saved.progId) throw NotOnForm(saved, &progId);
      return e;
    }
    throw NotOnForm(saved, nullptr);
  }

  std::vector<Entry> controls_;
};

}  // namespace host
