#include "host/qt/form.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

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

[[noreturn]] void CannotWrite(const std::string& why) { throw FormFileError(0, "cannot write: " + why); }

// What kind of file `mode` is, for a refusal of anything but a regular file.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

[[noreturn]] void CannotRead(const std::string& why) { throw FormFileError(0, "cannot read: " + why); }

// Opens the file at `path` for reading into `file`, refusing anything but a regular file. The
// open does not block, so a FIFO without a writer is refused instead of waited for.
void OpenRegularFile(const QString& path, QFile& file) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) CannotRead(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    ::close(fd);
    CannotRead(S_ISREG(st.st_mode) ? std::string(std::strerror(error))
                                   : "it is " + KindOf(st.st_mode) + ", not a regular file");
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    CannotRead(file.errorString().toStdString());
  }
}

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

// Writes `text` as the whole of the file at `path`, or leaves the file as it was. Every write is
// checked, unbuffered, so that no flush can fail unseen (QSaveFile::commit() has returned true
// after its flush failed); the new file reaches the disk before it takes the old one's name, and
// the folder's entry after.
void WriteWhole(const QString& path, std::string_view text) {
  // A device or a FIFO cannot be replaced whole, and opening a FIFO waits for a reader.
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
    CannotWrite("it is " + KindOf(st.st_mode) + ", not a regular file");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) CannotWrite(file.errorString().toStdString());
  for (std::size_t done = 0; done < text.size();) {
    const qint64 n = file.write(text.data() + done, static_cast<qint64>(text.size() - done));
    // A short write is followed by one that fails and says why.
    if (n <= 0) CannotWrite(file.errorString().toStdString());
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(file.handle()) != 0) CannotWrite(std::strerror(errno));
  if (!file.commit()) CannotWrite(file.errorString().toStdString());
  const QByteArray folder = QFile::encodeName(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    CannotWrite("the folder's entry did not reach the disk: " + std::string(std::strerror(error)));
  }
  ::close(fd);
}
}  // namespace

QtControl& QtForm::Add(std::string name, ControlFactory factory, QWidget* parent,
                       std::optional<QSizeF> extentTwips) {
  if (!IsFormName(name))
    platform::Raise(platform::kInvalidCall, platform::Quote(name) + " cannot name a control in a form file");
  if (Find(name) != nullptr)
    platform::Raise(platform::kInvalidCall, "The form already has a control named " + name);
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
  WriteWhole(path, text);
}

void QtForm::LoadFrom(const QString& path) {
  QFile file;
  OpenRegularFile(path, file);
  // One byte past the limit is enough to refuse a larger file, whatever its size.
  const QByteArray bytes = file.read(static_cast<qint64>(kFormFileMaxSize) + 1);
  if (file.error() != QFileDevice::NoError)
    throw FormFileError(0, "cannot read: " + file.errorString().toStdString());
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
