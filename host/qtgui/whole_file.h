// Files read and written whole, by path: only regular files, never a device or a FIFO, and a new
// file that replaces the old one only once all of it is on the disk.
#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace host::qtgui {

// Writes `bytes` as the whole of the file at `path`, or leaves the file as it was. Every write is
// checked, with no buffer between, so no flush can fail unseen; the new file reaches the disk
// (fsync) before it takes the old one's name, and the folder's entry after. A path naming anything
// but a regular file (a device, a FIFO, a folder) is refused. Gives nothing, or why it could not:
// "No space left on device", "File too large", "it is a FIFO, not a regular file".
QString WriteWhole(const QString& path, QByteArrayView bytes);

// Opens the file at `path` into `file` for reading, refusing anything but a regular file without
// waiting: a FIFO with no writer is refused, not waited for. Gives nothing, or why it could not.
QString OpenRegularFile(const QString& path, QFile& file);

}  // namespace host::qtgui
