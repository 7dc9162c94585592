// A form: named controls on Qt widgets, and the form file that saves and restores their
// properties.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "host/form.h"
#include "host/qt/qt_control.h"

namespace host::qt {

using host::ControlFactory;

// A host for scratch controls: the locale, clock and resolution of `like`, and events, message
// boxes and DoEvents that go nowhere.
QtHost SilentHost(const QtHost& like);
using ScratchControl = host::Scratch<QtHost, QtControl>;

class QtForm : public host::Form<QPointer<QtControl>, ScratchControl> {
 public:
  explicit QtForm(QtHost& host) : host_(host) {}

  // Places a new control on `parent`: creates its constituents, then Initialize, then Resize to
  // the given extent in twips (by default the extent it has after Initialize).
  QtControl& Add(std::string name, ControlFactory factory, QWidget* parent, std::optional<QSizeF> extentTwips = {});

  QtHost& host() { return host_; }

  // Writes every control's properties (WriteProperties) to the file, atomically: a failure, a
  // form beyond the limits of a form file or a full disk among them, leaves the file as it was.
  // The new file is on the disk before it takes the old one's place. A path that names anything
  // but a regular file (a device, a FIFO, a folder) is refused. Throws FormFileError naming the
  // file.
  void Save(const QString& path);

  // Reads the file and restores each control named in it (ReadProperties). The whole file is
  // checked first, and each control's properties are tried on a scratch copy of the control, so
  // a file that is malformed, names a control the form lacks or of another class, or holds a
  // value a control refuses or a key it neither saves nor loads, changes nothing; so does a file
  // beyond the limits of a form file (form_file.h), which is refused before any control is built.
  // Only a regular file is read: a FIFO, a device or a folder is refused without waiting. Throws
  // FormFileError naming the file and the line.
  void Load(const QString& path);

 private:
  std::unique_ptr<ScratchControl> NewScratch(const std::string& name, const ControlFactory& factory) const override;
  void SaveTo(const QString& path);
  void LoadFrom(const QString& path);

  QtHost& host_;
};

}  // namespace host::qt
