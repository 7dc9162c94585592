// A form on the Qt hosts: named controls in a widget or an item, and the form file that saves and
// restores their properties, written whole and atomically, read only from a regular file.
#pragma once

#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/form.h"

namespace host::qtgui {

// Writes the form's text (`text` gives it) as the whole file: a failure, a form beyond the limits
// of a form file or a full disk among them, leaves the file as it was. A path that names anything
// but a regular file is refused. Throws FormFileError naming the file.
void SaveFormFile(const QString& path, const std::function<std::string()>& text);

// Reads the file and hands its text to `load`. Only a regular file is read (a FIFO, a device or a
// folder is refused without waiting), and a file beyond the size of a form file is refused before
// `load` sees it. Throws FormFileError naming the file and the line.
void LoadFormFile(const QString& path, const std::function<void(std::string_view)>& load);

// `Control` is the host's control, placed in a `Parent` (a widget, an item) on a `Host`; the
// host's namespace gives SilentHost(host), the host its scratch controls are made on.
template <class Control, class Host, class Parent>
class FormOf : public Form<QPointer<Control>, Scratch<Host, Control>> {
 public:
  using ScratchControl = Scratch<Host, Control>;

  explicit FormOf(Host& host) : host_(host) {}

  // Places a new control in `parent`: creates its constituents, then Initialize, then Resize to
  // the given extent in twips (by default the extent it has after Initialize).
  Control& Add(std::string name, ControlFactory factory, Parent* parent, std::optional<QSizeF> extentTwips = {}) {
    std::optional<std::pair<float, float>> extent;
    if (extentTwips)
      extent.emplace(static_cast<float>(extentTwips->width()), static_cast<float>(extentTwips->height()));
    return this->Place(std::move(name), std::move(factory), extent,
                       [&](const std::string& n, std::shared_ptr<UserControl> c) {
                         return new Control(host_, n, std::move(c), parent);
                       });
  }

  Host& host() { return host_; }

  // Writes every control's properties (WriteProperties) to the file, atomically: a failure, a
  // form beyond the limits of a form file or a full disk among them, leaves the file as it was.
  // The new file is on the disk before it takes the old one's place. A path that names anything
  // but a regular file (a device, a FIFO, a folder) is refused. Throws FormFileError naming the
  // file.
  void Save(const QString& path) {
    SaveFormFile(path, [this] { return this->SaveText(); });
  }

  // Reads the file and restores each control named in it (ReadProperties). The whole file is
  // checked first, and each control's properties are tried on a scratch copy of the control, so
  // a file that is malformed, names a control the form lacks or of another class, or holds a
  // value a control refuses or a key it neither saves nor loads, changes nothing; so does a file
  // beyond the limits of a form file (form_file.h), which is refused before any control is built.
  // Only a regular file is read: a FIFO, a device or a folder is refused without waiting. Throws
  // FormFileError naming the file and the line.
  void Load(const QString& path) {
    LoadFormFile(path, [this](std::string_view text) { this->LoadText(text); });
  }

 private:
  std::unique_ptr<ScratchControl> NewScratch(const std::string& name, const ControlFactory& factory) const override {
    return std::make_unique<ScratchControl>(SilentHost(host_), name, factory());
  }

  Host& host_;
};

}  // namespace host::qtgui
