// What both QML items share: one control on the Qt Quick host as the item's child, filling it. The
// rules of sets, signals and saved state are every face's (host/qtgui/face_holder.h).
#pragma once

#include <QQuickItem>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

#include "host/qtgui/face_holder.h"
#include "host/quick/quick_control.h"
#include "qml/host.h"

namespace desklets::quick {

using host::ControlFactory;

class ItemHolder : public host::qtgui::FaceHolder {
 public:
  // Places a new control in `owner`, filling it: its constituents, Initialize, then Resize.
  ItemHolder(QQuickItem& owner, std::string defaultName, ControlFactory factory);
  ~ItemHolder() override;

  host::quick::QuickControl& control() const { return *control_; }
  const host::quick::QuickHost& quickHost() const { return ItemHost::Instance().quick; }

  // Errors go to DeskletsHost.error.
  void Report(std::string_view where, const platform::RuntimeError& error) const override;

  QString Save() const { return QString::fromStdString(FaceHolder::Save()); }
  // Refused: false, and the reason reported as error 380 of restoreState.
  bool Restore(const QString& state);
  void Watch() { FaceHolder::Watch(QQuickItem::staticMetaObject.propertyCount()); }

  // The item's new size: the control's new extent.
  void Fit();

 private:
  std::unique_ptr<host::AnyScratch> NewScratch(const std::string& name, const ControlFactory& factory) const override;

  QQuickItem& owner_;
  host::quick::QuickControl* control_;
};

}  // namespace desklets::quick
