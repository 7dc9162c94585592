// What both widgets share: one control on the Qt host as the widget's only child, the calls into
// it, its change notices and events, and its saved state.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <desklets/widgets.h>

#include "host/qt/qt_control.h"
#include "host/qt/qt_host.h"
#include "host/qtgui/face_holder.h"

namespace desklets {

struct Host::Private {
  host::qt::QtHost qt;
  ErrorHandler error;
  std::function<void()> doEvents;  // the application's; empty: repaint the widget being set
  host::qtgui::HoldersOf<host::qt::QtControl> listeners;
  std::vector<QPointer<QWidget>> setting;  // the widgets inside a set, the innermost last
};

struct HostAccess {
  using Data = Host::Private;
  static Data& Of(Host& host) { return *host.d; }
};

using host::ControlFactory;

// The widget's control on the Qt host; the rules of sets, signals and saved state are every face's
// (host/qtgui/face_holder.h). Sets and restores off the widget's thread are refused with a warning,
// changing nothing.
class ControlHolder : public host::qtgui::FaceHolder {
 public:
  // Places a new control on `owner`: its constituents, Initialize, then Resize to its own extent.
  ControlHolder(Host& host, QWidget& owner, std::string defaultName, ControlFactory factory);
  ~ControlHolder() override;

  host::qt::QtControl& control() const { return *control_; }
  host::qt::QtHost& qtHost() const { return host_.qt; }
  QWidget& owner() const { return owner_; }

  // Whether the caller runs on the widget's thread; warns, naming the widget and `where`, if not.
  bool OnOwnThread(std::string_view where) const;
  void Set(std::string_view where, const std::function<void()>& let) override;
  void Report(std::string_view where, const platform::RuntimeError& error) const override;

  QByteArray Save() const;
  bool Restore(const QByteArray& state, QString* error);
  void Watch() { FaceHolder::Watch(owner_.metaObject()->propertyOffset()); }

 private:
  std::unique_ptr<host::AnyScratch> NewScratch(const std::string& name, const ControlFactory& factory) const override;

  HostAccess::Data& host_;
  QWidget& owner_;
  host::qt::QtControl* control_;
};

}  // namespace desklets
