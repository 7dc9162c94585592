// A form: named controls in a Qt Quick scene, and the form file that saves and restores their
// properties (host/form.h), as on the other hosts.
#pragma once

#include <QPointer>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "host/form.h"
#include "host/quick/quick_control.h"

namespace host::quick {

// A host for scratch controls: the locale, clock and resolution of `like`, and events, message
// boxes and DoEvents that go nowhere.
QuickHost SilentHost(const QuickHost& like);
using ScratchControl = host::Scratch<QuickHost, QuickControl>;

class QuickForm : public host::Form<QPointer<QuickControl>, ScratchControl> {
 public:
  explicit QuickForm(QuickHost& host) : host_(host) {}

  // Places a new control in `parent`: creates its constituents, then Initialize, then Resize to
  // the given extent in twips (by default the extent it has after Initialize).
  QuickControl& Add(std::string name, ControlFactory factory, QQuickItem* parent,
                    std::optional<QSizeF> extentTwips = {});

  QuickHost& host() { return host_; }

  // As the Widgets host's form: atomic saves, checked loads that change nothing when refused;
  // FormFileError naming the file (and the line).
  void Save(const QString& path);
  void Load(const QString& path);

 private:
  std::unique_ptr<ScratchControl> NewScratch(const std::string& name, const ControlFactory& factory) const override;

  QuickHost& host_;
};

}  // namespace host::quick
