#include "host/qt/form.h"

#include <QFile>

#include <map>
#include <set>

#include "host/qt/whole_file.h"
#include "platform/classinfo.h"
#include "platform/quote.h"

namespace host::qt {

namespace {
std::string ProgIdOf(const UserControl& control) { return std::string(control.Class().progId); }

// Runs `step`; a FormFileError from it names `path`.
template <class Step>
void NamingTheFile(const QString& path, Step step) {
  try {
    step();
  } catch (const FormFileError& error) {
    if (!error.file().empty()) throw;
    throw error.InFile(path.toStdString());
  }
}

[[noreturn]] void CannotRead(const QString& why) { throw FormFileError(0, "cannot read: " + why.toStdString()); }
[[noreturn]] void CannotWrite(const QString& why) { throw FormFileError(0, "cannot write: " + why.toStdString()); }

// Records the keys a control reads and writes, and stores nothing.
class KeyRecorder : public PropertyBag {
 public:
  platform::Variant ReadProperty(std::string_view name, const platform::Variant& defaultValue) override {
    keys.emplace(name);
    return defaultValue;
  }
  void WriteProperty(std::string_view name, const platform::Variant&, const platform::Variant&) override {
    keys.emplace(name);
  }
  std::set<std::string, std::less<>> keys;
};

// The keys a control of this kind saves and loads, learnt from a new one: what it writes when
// saved, and what it reads when loaded.
std::set<std::string, std::less<>> KeysOf(QtControl& fresh) {
  KeyRecorder recorder;
  fresh.WriteProperties(recorder);
  fresh.ReadProperties(recorder);
  return std::move(recorder.keys);
}

// A saved entry under a key the control never saves would be dropped without a word.
void CheckKeys(const SavedControl& saved, const std::set<std::string, std::less<>>& keys) {
  for (const auto& e : saved.entries) {
    if (keys.contains(e.key)) continue;
    std::string known;
    for (const auto& k : keys) known += (known.empty() ? "" : ", ") + k;
    throw FormFileError(e.line, "control " + platform::Quote(saved.name) + " (" + saved.progId + ") has no property " +
                                    platform::Quote(e.key) + "; its keys are " + known);
  }
}

}  // namespace

QtControl& QtForm::Add(std::string name, ControlFactory factory, QWidget* parent,
                       std::optional<QSizeF> extentTwips) {
  if (!IsFormName(name))
    platform::Raise(platform::kInvalidCall, platform::Quote(name) + " cannot name a control in a form file");
  if (Find(name) != nullptr)
    platform::Raise(platform::kInvalidCall, "The form already has a control named " + platform::Quote(name));
  auto* control = new QtControl(host_, name, factory(), parent);
  try {
    control->Initialize();
    const float w = extentTwips ? static_cast<float>(extentTwips->width()) : control->Width();
    const float h = extentTwips ? static_cast<float>(extentTwips->height()) : control->Height();
    control->Resize(w, h);
  } catch (...) {
    delete control;
    throw;
  }
  controls_.push_back({std::move(name), std::move(factory), control});
  return *control;
}

QtControl* QtForm::Find(std::string_view name) const {
  for (const auto& e : controls_)
    if (e.name == name) return e.control.data();
  return nullptr;
}

const QtForm::Entry& QtForm::EntryFor(const SavedControl& saved) const {
  for (const auto& e : controls_) {
    if (e.name != saved.name || e.control.isNull()) continue;
    const std::string progId = ProgIdOf(e.control->control());
    if (progId != saved.progId)
      throw FormFileError(saved.line, "control " + platform::Quote(saved.name) + " is a " + progId +
                                          " on this form, not a " + platform::Quote(saved.progId));
    return e;
  }
  throw FormFileError(saved.line, "this form has no control named " + platform::Quote(saved.name));
}

void QtForm::Save(const QString& path) {
  NamingTheFile(path, [&] { SaveTo(path); });
}

void QtForm::Load(const QString& path) {
  NamingTheFile(path, [&] { LoadFrom(path); });
}

void QtForm::SaveTo(const QString& path) {
  std::vector<SavedControl> saved;
  for (const auto& e : controls_) {
    if (e.control.isNull()) continue;
    SavedControl c{e.name, ProgIdOf(e.control->control()), {}, 0};
    SavedBag bag(c);
    try {
      e.control->WriteProperties(bag);
    } catch (const platform::RuntimeError& error) {
      throw FormFileError(0, "control " + platform::Quote(e.name) + " could not save its properties: " + error.what());
    }
    saved.push_back(std::move(c));
  }
  std::string text;
  try {
    text = WriteFormFile(saved);
  } catch (const platform::RuntimeError& error) {
    throw FormFileError(0, error.what());
  }
  if (const QString why = WriteWhole(path, text); !why.isEmpty()) CannotWrite(why);
}

void QtForm::LoadFrom(const QString& path) {
  QFile file;
  if (const QString why = OpenRegularFile(path, file); !why.isEmpty()) CannotRead(why);
  // One byte past the limit is enough to refuse a larger file, whatever its size.
  const QByteArray bytes = file.read(static_cast<qint64>(kFormFileMaxSize) + 1);
  if (file.error() != QFileDevice::NoError)
    CannotRead(file.errorString());
  std::vector<SavedControl> saved = ReadFormFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));

  // A dry run on scratch controls, which no one sees and whose events go nowhere.
  QtHost scratchHost(QLocale::c());
  scratchHost.locale = host_.locale;
  scratchHost.clock = host_.clock;
  scratchHost.twipsPerPixel = host_.twipsPerPixel;
  scratchHost.onError = [](QtControl&, const std::string&, const platform::RuntimeError&) {};
  scratchHost.showMessageBox = [](QMessageBox&) { return 1; };
  std::map<std::string, std::set<std::string, std::less<>>> keysOf;  // by class
  for (auto& c : saved) {
    const Entry& entry = EntryFor(c);
    QtControl scratch(scratchHost, entry.name, entry.factory());
    SavedBag bag(c);
    try {
      scratch.Initialize();
      auto known = keysOf.find(c.progId);
      if (known == keysOf.end()) {
        QtControl fresh(scratchHost, entry.name, entry.factory());
        fresh.Initialize();
        known = keysOf.emplace(c.progId, KeysOf(fresh)).first;
      }
      CheckKeys(c, known->second);
      scratch.ReadProperties(bag);
    } catch (const platform::RuntimeError& error) {
      throw FormFileError(c.line,
                          "control " + platform::Quote(c.name) + " refuses its saved properties: " + error.what());
    }
  }
  for (auto& c : saved) {
    SavedBag bag(c);
    EntryFor(c).control->ReadProperties(bag);
  }
}

}  // namespace host::qt
