// What the sites of both Qt hosts add to the shared site: a name, the trace of what the control
// asks and is delivered, the delivery of constituent events whose handlers' errors go to the host's
// error hook, and the control's requests passed on to the host's hooks.
//
// `Self` is the host's control (a QObject that derives from QtSite<Self, Host>); `Host` holds the
// hooks: trace, onError, onHandled, onPropertyChanged, onEvent, and MsgBox and DoEvents.
#pragma once

#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/site.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::qtgui {

// How the trace shows an argument: a string quoted, anything else as text, or its type.
QString Shown(const platform::Variant& v);
// "(a, b)" for the trace.
QString Arguments(ByRefArgs args);
// A container event as the trace shows it: "Initialize", "Resize 1440 x 300".
QString Recorded(ContainerEvent event, float width, float height);
// Twips per logical pixel: the host's fixed figure, or 1440 divided by the screen's logical DPI
// (15 at 96 DPI, and so without a screen).
double TwipsPerPixel(const std::optional<double>& fixed, const QScreen* screen);
inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

template <class Self, class Host>
class QtSite : public SiteBase {
 public:
  QtSite(Host& host, std::string name, std::shared_ptr<UserControl> control)
      : SiteBase(host, std::move(control)), host_(host), name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  Host& host() { return host_; }

  void Trace(const QString& line) {
    if (host_.trace) host_.trace(self(), line);
  }
  // An error of a handler the host delivered an event to, for the host's onError.
  void Report(const std::string& where, const platform::RuntimeError& error) { host_.onError(self(), where, error); }

  // Delivers a constituent's event; a handler's error goes to the host's onError.
  bool Fire(std::string_view constituent, std::string_view event, ByRefArgs args = {}) override {
    const std::string handler = std::string(constituent) + "_" + std::string(event);
    // A host's event handler may delete the control; nothing of it is touched afterwards.
    const QPointer<Self> alive(&self());
    const std::shared_ptr<UserControl> keep = control_;
    bool handled = false;
    try {
      handled = keep->OnConstituentEvent(constituent, event, args);
      if (!alive) return handled;
      if (handled) Trace(Q(handler) + (args.empty() ? QString() : Arguments(args)));
    } catch (const platform::RuntimeError& error) {
      if (!alive) return true;
      Trace(Q(handler) + QString(" ended with error %1: %2").arg(error.number()).arg(error.what()));
      Report(handler, error);
      handled = true;
    }
    if (alive) Changed();
    if (alive && host_.onHandled) host_.onHandled(self());
    return handled;
  }

  // What the control asks of its container beyond the site's own: traced, and passed to the
  // host's hooks.
  void PropertyChanged(std::string_view name) override {
    Trace("PropertyChanged \"" + Q(name) + "\"");
    Changed();
    if (host_.onPropertyChanged) host_.onPropertyChanged(self(), name);
  }
  void RaiseEvent(std::int32_t dispid, ByRefArgs args) override {
    Trace("RaiseEvent " + Q(EventName(dispid)) + Arguments(args));
    if (host_.onEvent) host_.onEvent(self(), dispid, args);
  }
  std::int32_t MsgBox(const platform::BStr& prompt, std::int32_t buttons) override {
    Trace(QString("MsgBox \"%1\", %2").arg(QString::fromStdU16String(prompt)).arg(buttons));
    return host_.MsgBox(self(), QString::fromStdU16String(prompt), buttons);
  }
  void DoEvents() override { host_.DoEvents(); }

 protected:
  void Record(ContainerEvent event) override { Trace(Recorded(event, extentWidth, extentHeight)); }

  // A size from outside (a layout, the user, anchors), in pixels, is a new extent for the control.
  void ResizedTo(double widthPixels, double heightPixels, double twipsPerPixel) {
    extentWidth = static_cast<float>(widthPixels * twipsPerPixel);
    extentHeight = static_cast<float>(heightPixels * twipsPerPixel);
    Record(ContainerEvent::Resize);
    Deliver("UserControl_Resize", [this] { control_->UserControl_Resize(); });
  }
  // The focus arrives at the control itself: traced, GotFocus.
  void GotFocus() {
    Trace("GotFocus");
    Deliver("UserControl_GotFocus", [this] { control_->UserControl_GotFocus(); });
  }
  // A container event the toolkit delivers; its handler's error goes to the host's onError.
  template <class Event>
  void Deliver(const std::string& where, Event event) {
    try {
      event();
    } catch (const platform::RuntimeError& error) {
      Report(where, error);
    }
  }
  // The control's state may have changed (a handler ran, a change notice came).
  virtual void Changed() {}

  Host& host_;

 private:
  Self& self() { return static_cast<Self&>(*this); }

  std::string name_;
};

}  // namespace host::qtgui
