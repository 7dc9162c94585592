/*
 * Writes files whole and opens files for reading, refusing anything but regular files. WriteWhole
 * checks the path's type, writes through an unbuffered QSaveFile and checks every write, then
 * fsyncs the temporary file before commit renames it into place, and fsyncs the folder after.
 * OpenRegularFile opens without blocking and checks the type on the opened descriptor before
 * handing it to a QFile. Both return an empty string on success, or a readable reason.
 */
#include "host/qtgui/whole_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::qtgui {

namespace {

// Turns a non-regular mode into a phrase: a folder gives "it is a folder, not a regular file".
QString NotRegular(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "of another kind";
  return QString("it is %1, not a regular file").arg(kind);
}

// Reads errno, so it is called straight after the failing system call, before anything else can
// change it.
QString LastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

QString WriteWhole(const QString& path, QByteArrayView bytes) {
  // A device or a FIFO cannot be replaced whole, and opening a FIFO waits for a reader.
  struct stat st {};
  // A failing stat, as for a file not made yet, lets the write go on, so a new file can be
  // created.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
  // Unbuffered: QSaveFile::commit() has returned true after the flush of its buffer failed.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  // Writes until every byte is out: if 3 of 10 bytes go, the next call is given the other 7.
  for (qsizetype done = 0; done < bytes.size();) {
    const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
    // A short write is followed by one that fails and says why.
    if (n <= 0) return file.errorString();
    done += static_cast<qsizetype>(n);
  }
  // Syncing the temporary file before commit means the rename never puts a name on data not yet on
  // the disk.
  if (::fsync(file.handle()) != 0) return LastError();
  if (!file.commit()) return file.errorString();
  // The canonical path resolves links, so the folder synced is the one that holds the renamed
  // file.
  const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const QString why = "the folder's entry did not reach the disk: " + LastError();
    if (fd >= 0) ::close(fd);
    return why;
  }
  ::close(fd);
  return {};
}

QString OpenRegularFile(const QString& path, QFile& file) {
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the type is then read from
  // this descriptor by fstat.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LastError();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const QString why = S_ISREG(st.st_mode) ? LastError() : NotRegular(st.st_mode);
    ::close(fd);
    return why;
  }
  // AutoCloseHandle hands the descriptor to `file`; when the open fails it is still ours, and it
  // is closed here.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return file.errorString();
  }
  return {};
}

}  // namespace host::qtgui
