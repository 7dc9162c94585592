/*
 * ControlHolder creates the widget's QtControl child and registers itself with the host as that
 * control's listener. It wraps FaceHolder's sets, saves and restores with a thread check and with
 * Qt types. Each set pushes the owner onto the host's setting stack while its let runs, so the
 * default DoEvents repaints the widget being set. The registration is removed when the holder is
 * destroyed.
 */
#include "widgets/holder.h"

#include <QScopeGuard>
#include <QThread>

#include "host/qt/accessible.h"
#include "host/qt/constituents.h"
#include "host/qt/form.h"
#include "host/qtgui/colours.h"

namespace desklets {

using host::qt::QtControl;

ControlHolder::ControlHolder(Host& host, QWidget& owner, std::string defaultName, ControlFactory factory)
    : FaceHolder(owner, defaultName, factory), host_(HostAccess::Of(host)), owner_(owner) {
  // The control is a QObject child of the owner, so the owner's destruction deletes it.
  control_ = new QtControl(host_.qt, std::move(defaultName), factory(), &owner);
  // The constituents that only draw are drawn by the control's widget; code that looks for their
  // widgets by name asks for them first (constituentWidget).
  host_.listeners[control_] = this;
  Hold(*control_);
  Start();
  // The owner forwards focus to the control only when the control accepts focus, and takes the
  // same focus policy.
  owner.setFocusProxy(control_->focusPolicy() == Qt::NoFocus ? nullptr : control_);
  owner.setFocusPolicy(control_->focusPolicy());
  // The widget starts at the control's own preferred size.
  owner.resize(control_->sizeHint());
  // The widget is the control's one object for assistive technology.
  host::qt::SetAccessibleFace(*control_, owner);
}

// Removing the entry stops the host from routing the control's hooks to a destroyed holder.
ControlHolder::~ControlHolder() { host_.listeners.erase(control_); }

void ControlHolder::Report(std::string_view where, const platform::RuntimeError& error) const {
  host_.qt.onError(*control_, std::string(where), error);
}

bool ControlHolder::OnOwnThread(std::string_view where) const {
  // Comparing with the owner's thread means a widget moved to another thread accepts calls from
  // that thread.
  if (QThread::currentThread() == owner_.thread()) return true;
  const QString name = owner_.objectName().isEmpty() ? QStringLiteral("(no name)") : owner_.objectName();
  qWarning("%s %s: %.*s called from a thread other than the widget's; refused, nothing changed",
           owner_.metaObject()->className(), qPrintable(name), static_cast<int>(where.size()), where.data());
  return false;
}

// While its let runs, the widget is the innermost one being set (what DoEvents repaints).
void ControlHolder::Set(std::string_view where, const std::function<void()>& let) {
  if (!OnOwnThread(where)) return;
  auto& setting = host_.setting;
  QWidget* owner = &owner_;
  FaceHolder::Set(where, [&] {
    setting.emplace_back(owner);
    // The scope guard pops the entry even when the let throws, so nested sets keep the innermost
    // widget last.
    const auto done = qScopeGuard([&] { setting.pop_back(); });
    let();
  });
}

QByteArray ControlHolder::Save() const { return QByteArray::fromStdString(FaceHolder::Save()); }

bool ControlHolder::Restore(const QByteArray& state, QString* error) {
  QString why;
  // Each failure gets one reason: the wrong thread, the reason FaceHolder gave, or a generic one
  // when it gave none.
  if (!OnOwnThread("restoreState")) why = "restoreState was called from a thread other than the widget's";
  else if (FaceHolder::Restore(std::string_view(state.constData(), static_cast<std::size_t>(state.size())), why))
    return true;
  else if (why.isEmpty()) why = "the control could not take its saved properties; see the error reported";
  // A null `error` is allowed; the reason is then dropped.
  if (error != nullptr) *error = why;
  return false;
}

std::unique_ptr<host::AnyScratch> ControlHolder::NewScratch(const std::string& name,
                                                            const ControlFactory& factory) const {
  // A scratch control is built on a silent copy of the host from a fresh control of the same
  // factory.
  return std::make_unique<host::qt::ScratchControl>(host::qt::SilentHost(host_.qt), name, factory());
}

}  // namespace desklets
