#include "host/quick/form.h"

#include <QFile>

#include "host/qtgui/whole_file.h"
#include "host/quick/message_box.h"

namespace host::quick {

namespace {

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

}  // namespace

QuickHost SilentHost(const QuickHost& like) {
  QuickHost silent(like.locale);
  silent.clock = like.clock;
  silent.twipsPerPixel = like.twipsPerPixel;
  silent.onError = [](QuickControl&, const std::string&, const platform::RuntimeError&) {};
  silent.showMessageBox = [](MessageBox&) { return 1; };
  silent.doEvents = [] {};
  return silent;
}

QuickControl& QuickForm::Add(std::string name, ControlFactory factory, QQuickItem* parent,
                             std::optional<QSizeF> extentTwips) {
  CheckNewName(name);
  auto* control = new QuickControl(host_, name, factory(), parent);
  try {
    control->Initialize();
    const float w = extentTwips ? static_cast<float>(extentTwips->width()) : control->Width();
    const float h = extentTwips ? static_cast<float>(extentTwips->height()) : control->Height();
    control->Resize(w, h);
  } catch (...) {
    delete control;
    throw;
  }
  Enroll(std::move(name), std::move(factory), control);
  return *control;
}

std::unique_ptr<ScratchControl> QuickForm::NewScratch(const std::string& name, const ControlFactory& factory) const {
  return std::make_unique<ScratchControl>(SilentHost(host_), name, factory());
}

void QuickForm::Save(const QString& path) {
  NamingTheFile(path, [&] {
    const std::string text = SaveText();
    if (const QString why = qtgui::WriteWhole(path, text); !why.isEmpty()) CannotWrite(why);
  });
}

void QuickForm::Load(const QString& path) {
  NamingTheFile(path, [&] {
    QFile file;
    if (const QString why = qtgui::OpenRegularFile(path, file); !why.isEmpty()) CannotRead(why);
    // One byte past the limit is enough to refuse a larger file, whatever its size.
    const QByteArray bytes = file.read(static_cast<qint64>(kFormFileMaxSize) + 1);
    if (file.error() != QFileDevice::NoError) CannotRead(file.errorString());
    LoadText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  });
}

}  // namespace host::quick
