#include <QLocale>
#include <QMessageBox>

#include "host/form_file.h"
#include "host/qtgui/locale.h"
#include "platform/date.h"
#include "widgets/holder.h"

namespace desklets {

namespace {
int ShowModally(QMessageBox& box) { return box.exec(); }
}  // namespace

Host::Host() : d(std::make_unique<Private>()) {
  host::qt::QtHost& qt = d->qt;
  // The longest text a saved state holds.
  qt.textBoxMaxLength = static_cast<int>(host::kFormFileMaxStringLength);
  host::qtgui::RouteHooks(qt, d->listeners);
  // By default DoEvents repaints the widget being set, so that its new pixels are there when the
  // set returns, and runs nothing from the event queue: no call can come back into the widget,
  // nor delete it, in the middle of its own set.
  qt.doEvents = [this] {
    if (d->doEvents) {
      d->doEvents();
      return;
    }
    if (!d->setting.empty() && d->setting.back()) d->setting.back()->repaint();
  };
  qt.onError = [this](host::qt::QtControl& control, const std::string& where, const platform::RuntimeError& e) {
    QWidget* widget = control.parentWidget();
    if (d->error) {
      d->error(widget, QString::fromStdString(where), e.number(), QString::fromUtf8(e.what()));
      return;
    }
    qWarning("%s: %s ended with error %d: %s", widget->metaObject()->className(), where.c_str(), e.number(), e.what());
  };
}

Host::~Host() = default;

Host& Host::defaultHost() {
  static Host host;
  return host;
}

void Host::setMessageBoxHandler(MessageBoxHandler handler) {
  d->qt.showMessageBox = handler ? std::move(handler) : MessageBoxHandler(ShowModally);
}

void Host::setDoEventsHandler(std::function<void()> handler) { d->doEvents = std::move(handler); }

void Host::setErrorHandler(ErrorHandler handler) { d->error = std::move(handler); }

void Host::setLocale(const QLocale& locale) { d->qt.locale = host::qtgui::LocaleFrom(locale); }

void Host::setToday(std::function<QDate()> today) {
  if (!today) {
    d->qt.clock = platform::SystemToday;
    return;
  }
  d->qt.clock = [today = std::move(today)] {
    const QDate date = today();
    if (!date.isValid()) return platform::SystemToday();
    return platform::DateSerial(date.year(), date.month(), date.day());
  };
}

QWidget* constituentWidget(QWidget& widget, const QString& name) {
  // A bar's or a field's control is its one child.
  for (QObject* child : widget.children()) {
    if (auto* control = dynamic_cast<host::qt::QtControl*>(child)) return control->widgetOf(name.toStdString());
  }
  return nullptr;
}

}  // namespace desklets
