// What every face of a control shares, a widget or a QML item, whatever its toolkit: one control
// held on a site, the calls into it, its change notices as the face's NOTIFY signals, and its saved
// state. The rules:
//   - a set the control refuses changes nothing and emits nothing (what a failing let changed is
//     put back from the state saved before it);
//   - a NOTIFY signal fires once for each real change of its property, whatever made it, after the
//     call that changed it has returned.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/design.h"
#include "host/form.h"
#include "host/form_file.h"
#include "host/site.h"
#include "platform/error.h"

namespace host::qtgui {

class FaceHolder : public SiteListener {
 public:
  // `face` is the widget or item whose properties are the control's.
  FaceHolder(QObject& face, std::string defaultName, ControlFactory factory);
  ~FaceHolder() override;
  FaceHolder(const FaceHolder&) = delete;
  FaceHolder& operator=(const FaceHolder&) = delete;

  // A let: its run-time error is reported and what it changed is put back; the change notices sent
  // during it become signals once it has returned, when the control has finished its work. A face
  // deleted during its own set (by a handler of DoEvents) is not touched again.
  virtual void Set(std::string_view where, const std::function<void()>& let);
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
  virtual void Report(std::string_view where, const platform::RuntimeError& error) const = 0;

  // The form-file text of the control's properties under the face's name (or the default one);
  // empty, with the error reported, when the control cannot write them.
  std::string Save() const;
  // A dry run on a scratch control first, so that a state the control refuses changes nothing.
  // False when refused, with why; why is empty when the control's error was reported already.
  bool Restore(std::string_view state, QString& why);

  // Takes note of the values of the face's properties from `first` on that have a NOTIFY signal;
  // call once the face is whole. From then on, after each set, restore, change notice or
  // constituent event, the signal of every property whose value differs fires, once, with the new
  // value: a property changed as a side effect signals as well as one set, and a set that leaves
  // its value as it was signals nothing.
  void Watch(int first);
  // The properties whose signals the control's events give (the text box's change event).
  virtual QStringList SignalledByEvents() const { return {}; }
  // Acts on one change notice beyond the property signals (an editor closing).
  virtual void Notify(std::string_view) {}
  // Why a saved state that reads well is still refused; empty when it is not.
  virtual QString Refuses(const SavedControl&) const { return {}; }
  // Called once the signals of a set, restore, change notice or event have fired: the face may
  // take up what follows from the new state (its preferred size).
  virtual void Settled() {}

  QObject& face() const { return face_; }
  SiteBase& site() const { return *site_; }

  // What the face hears from its control: a change notice, a raised event, the end of a handler
  // of a constituent event.
  void PropertyChanged(std::string_view name);
  virtual void Event(std::int32_t dispid, ByRefArgs args) = 0;
  virtual void Handled();
  // What the site tells beyond the control's change notices; nothing, unless a face says.
  void DateChanged(std::string_view) override {}
  void EditorClosed(std::string_view) override {}

 protected:
  // The control's site, once made; the holder listens to it until Release (or its end).
  void Hold(SiteBase& site);
  void Release();
  // Initialize, then Resize to the control's own extent; an error is reported.
  void Start();
  // A new control of the kind on a host no one sees.
  virtual std::unique_ptr<AnyScratch> NewScratch(const std::string& name, const ControlFactory& factory) const = 0;
  const std::string& defaultName() const { return defaultName_; }

 private:
  void Flush();
  void Sync();

  QObject& face_;
  std::string defaultName_;
  ControlFactory factory_;
  SiteBase* site_ = nullptr;
  int depth_ = 0;
  std::vector<std::string> pending_;
  std::vector<std::pair<int, QVariant>> shown_;  // property index and value, as last signalled
};

// The font of a control's text at rest: that of its design's first label with a font, found by
// kind, not by name; the application's font when it has none.
QFont CaptionFont(const ControlDesign& design);

// The holders of a host's controls, by control.
template <class Control>
using HoldersOf = std::unordered_map<const Control*, FaceHolder*>;

// Passes a host's change notices, raised events and handled constituent events on to the holder of
// the control, where it has one.
template <class Host, class Control>
void RouteHooks(Host& host, const HoldersOf<Control>& holders) {
  const auto holder = [&holders](Control& control) {
    const auto it = holders.find(&control);
    return it != holders.end() ? it->second : nullptr;
  };
  host.onPropertyChanged = [holder](Control& control, std::string_view name) {
    if (FaceHolder* h = holder(control)) h->PropertyChanged(name);
  };
  host.onEvent = [holder](Control& control, std::int32_t dispid, ByRefArgs args) {
    if (FaceHolder* h = holder(control)) h->Event(dispid, args);
  };
  host.onHandled = [holder](Control& control) {
    if (FaceHolder* h = holder(control)) h->Handled();
  };
}

}  // namespace host::qtgui
