// What both QML items share: one control on the Qt Quick host as the item's child, the calls into
// it, its change notices and events, and its saved state. The rules are the widgets':
//   - a set the control refuses changes nothing and emits nothing (what a failing let changed is
//     put back from the state saved before it);
//   - a NOTIFY signal fires once for each real change of its property, whatever made it, after
//     the call that changed it has returned.
#pragma once

#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/form_file.h"
#include "host/quick/quick_control.h"
#include "qml/host.h"

namespace desklets::quick {

using ControlFactory = std::function<std::shared_ptr<host::UserControl>()>;

class ItemHolder : public ControlListener {
 public:
  // Places a new control in `owner`, filling it: its constituents, Initialize, then Resize.
  ItemHolder(QQuickItem& owner, std::string defaultName, ControlFactory factory);
  ~ItemHolder() override;
  ItemHolder(const ItemHolder&) = delete;
  ItemHolder& operator=(const ItemHolder&) = delete;

  host::quick::QuickControl& control() const { return *control_; }
  const host::quick::QuickHost& quickHost() const { return ItemHost::Instance().quick; }
  QQuickItem& item() override { return owner_; }

  // A let: its run-time error is reported (DeskletsHost.error) and what it changed is put back;
  // the change notices sent during it become signals once it has returned.
  void Set(std::string_view where, const std::function<void()>& let);
  // A get: on a run-time error, reported like a let's, the fallback.
  template <class T, class F>
  T Get(std::string_view where, F get, T fallback) const {
    try {
      return get();
    } catch (const platform::RuntimeError& error) {
      Report(where, error);
      return fallback;
    }
  }
  void Report(std::string_view where, const platform::RuntimeError& error) const;

  QString Save() const;
  // A dry run on a scratch control first, so that a state the control refuses changes nothing.
  // Refused: false, and the reason reported as error 380 of restoreState.
  bool Restore(const QString& state);

  // Takes note of the properties' values; call once the item is whole. From then on, after each
  // set, restore, change notice or constituent event, the NOTIFY signal of every property whose
  // value differs fires, once.
  void Watch();
  // The properties whose signals the control's events give (the text box's change event).
  virtual QStringList SignalledByEvents() const { return {}; }
  // Acts on one change notice beyond the property signals.
  virtual void Notify(std::string_view) {}
  // Why a saved state that reads well is still refused; empty when it is not.
  virtual QString Refuses(const host::SavedControl&) const { return {}; }

  // The item's new size: the control's new extent.
  void Fit();

  void PropertyChanged(std::string_view name) override;
  void Handled() override;

 private:
  void Flush();
  void Sync();

  QQuickItem& owner_;
  std::string defaultName_;
  ControlFactory factory_;
  host::quick::QuickControl* control_;
  int depth_ = 0;
  std::vector<std::string> pending_;
  std::vector<std::pair<int, QVariant>> shown_;  // property index and value, as last signalled
};

}  // namespace desklets::quick
