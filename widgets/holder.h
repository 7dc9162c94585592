// What both widgets share: one control on the Qt host as the widget's only child, the calls into
// it, its change notices and events, and its saved state.
#pragma once

#include <QByteArray>
#include <QMetaProperty>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <desklets/widgets.h>

#include "host/form_file.h"
#include "host/qt/qt_control.h"
#include "host/qt/qt_host.h"

namespace desklets {

// What a widget hears from its control.
class ControlListener {
 public:
  virtual ~ControlListener() = default;
  virtual void PropertyChanged(std::string_view name) = 0;
  virtual void Event(std::int32_t dispid, host::ByRefArgs args) = 0;
  // A handler of one of the control's constituent events has run.
  virtual void Handled() = 0;
};

struct Host::Private {
  host::qt::QtHost qt;
  ErrorHandler error;
  std::function<void()> doEvents;  // the application's; empty: repaint the widget being set
  std::unordered_map<const host::qt::QtControl*, ControlListener*> listeners;
  std::vector<QPointer<QWidget>> setting;  // the widgets inside a set, the innermost last
};

struct HostAccess {
  using Data = Host::Private;
  static Data& Of(Host& host) { return *host.d; }
};

using ControlFactory = std::function<std::shared_ptr<host::UserControl>()>;

class ControlHolder : public ControlListener, public host::SiteListener {
 public:
  // Places a new control on `owner`: its constituents, Initialize, then Resize to its own extent.
  ControlHolder(Host& host, QWidget& owner, std::string defaultName, ControlFactory factory);
  ~ControlHolder() override;
  ControlHolder(const ControlHolder&) = delete;
  ControlHolder& operator=(const ControlHolder&) = delete;

  host::qt::QtControl& control() const { return *control_; }
  host::qt::QtHost& qtHost() const { return host_.qt; }
  QWidget& owner() const { return owner_; }

  // A let: its run-time error goes to the host's error hook and what it changed is put back; the
  // change notices sent during it become signals once it has returned, when the control has
  // finished its work. Refused with a warning, changing nothing, off the widget's thread. A
  // widget deleted during its own set (by a handler of DoEvents) is not touched again.
  void Set(std::string_view where, const std::function<void()>& let);
  // Whether the caller runs on the widget's thread; warns, naming the widget and `where`, if not.
  bool OnOwnThread(std::string_view where) const;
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

  QByteArray Save() const;
  // A dry run on a scratch control first, so that a state the control refuses changes nothing.
  bool Restore(const QByteArray& state, QString* error);

  // Takes note of the properties' values; call once the widget is whole. From then on, after each
  // set, restore, change notice or constituent event, the NOTIFY signal of every property whose
  // value differs fires, once, with the new value: a property changed as a side effect (the
  // caption by a data type or the calendar) signals as well as one set, and a set that leaves its
  // value as it was signals nothing.
  void Watch();
  // The properties whose signals the control's events give (the text box's change event).
  virtual QStringList SignalledByEvents() const { return {}; }

  // Acts on one change notice beyond the property signals (accessibility, an editor closing).
  virtual void Notify(std::string_view name) = 0;
  // Why a saved state that reads well is still refused; empty when it is not.
  virtual QString Refuses(const host::SavedControl&) const { return {}; }

  void PropertyChanged(std::string_view name) override;
  void Handled() override;
  // What the site tells beyond the control's change notices; nothing, unless a widget says.
  void DateChanged(std::string_view) override {}
  void EditorClosed(std::string_view) override {}

 private:
  void Flush();
  void Sync();

  HostAccess::Data& host_;
  QWidget& owner_;
  std::string defaultName_;
  ControlFactory factory_;
  host::qt::QtControl* control_;
  int depth_ = 0;
  std::vector<std::string> pending_;
  std::vector<std::pair<int, QVariant>> shown_;  // property index and value, as last signalled
};

// Colours as the controls keep them: 0x00BBGGRR, or a system colour 0x800000nn.
QColor ColorFromValue(std::int32_t value, const QPalette& palette);
std::int32_t ValueFromColor(const QColor& color);

// Accessibility of both widgets; installed once, by the first widget made.
void InstallAccessibleFactory();

}  // namespace desklets
