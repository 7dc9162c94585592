/*
 * Wraps the saving and loading of form files in Qt file access. SaveFormFile hands the text to
 * WriteWhole, and LoadFormFile opens the path with OpenRegularFile and reads at most one byte past
 * kFormFileMaxSize. Both run inside NamingTheFile, so any FormFileError leaves carrying the path.
 * A failure of the file layer becomes a FormFileError built with 0 and a "cannot read:" or "cannot
 * write:" message.
 */
#include "host/qtgui/form_files.h"

#include <QFile>

#include "host/form_file.h"
#include "host/qtgui/whole_file.h"

namespace host::qtgui {

namespace {

// Runs `step`; a FormFileError from it names `path`.
template <class Step>
void NamingTheFile(const QString& path, Step step) {
  try {
    step();
  } catch (const FormFileError& error) {
    // An error that already names a file is rethrown as it is, so the file name of a nested call
    // is kept rather than replaced by this path.
    if (!error.file().empty()) throw;
    // InFile gives the error with the path added, and that copy is thrown in place of the
    // original.
    throw error.InFile(path.toStdString());
  }
}

[[noreturn]] void CannotRead(const QString& why) { throw FormFileError(0, "cannot read: " + why.toStdString()); }
[[noreturn]] void CannotWrite(const QString& why) { throw FormFileError(0, "cannot write: " + why.toStdString()); }

}  // namespace

void SaveFormFile(const QString& path, const std::function<std::string()>& text) {
  NamingTheFile(path, [&] {
    if (const QString why = WriteWhole(path, text()); !why.isEmpty()) CannotWrite(why);
  });
}

void LoadFormFile(const QString& path, const std::function<void(std::string_view)>& load) {
  NamingTheFile(path, [&] {
    QFile file;
    // An empty reason means the file is open for reading; any other reason ends the load before a
    // byte is read.
    if (const QString why = OpenRegularFile(path, file); !why.isEmpty()) CannotRead(why);
    // One byte past the limit is enough to refuse a larger file, whatever its size.
    const QByteArray bytes = file.read(static_cast<qint64>(kFormFileMaxSize) + 1);
    // The read error is checked before load runs, so a failed read never reaches load.
    if (file.error() != QFileDevice::NoError) CannotRead(file.errorString());
    // The view points into bytes, so it stays valid only while load runs.
    load(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  });
}

}  // namespace host::qtgui
