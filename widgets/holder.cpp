#include "widgets/holder.h"

#include <QMetaProperty>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <optional>

#include "host/qt/accessible.h"
#include "host/qt/constituents.h"
#include "host/qt/form.h"
#include "host/qtgui/colours.h"
#include "host/try_then_apply.h"
#include "platform/classinfo.h"

namespace desklets {

using host::qt::QtControl;

ControlHolder::ControlHolder(Host& host, QWidget& owner, std::string defaultName, ControlFactory factory)
    : host_(HostAccess::Of(host)), owner_(owner), defaultName_(std::move(defaultName)), factory_(std::move(factory)) {
  control_ = new QtControl(host_.qt, defaultName_, factory_(), &owner);
  // The constituents that only draw are drawn by the control's widget; code that looks for their
  // widgets by name asks for them first (constituentWidget).
  host_.listeners[control_] = this;
  control_->Listen(this);
  try {
    control_->Initialize();
    control_->Resize(control_->Width(), control_->Height());
  } catch (const platform::RuntimeError& error) {
    Report("UserControl_Initialize", error);
  }
  owner.setFocusProxy(control_->focusPolicy() == Qt::NoFocus ? nullptr : control_);
  owner.setFocusPolicy(control_->focusPolicy());
  owner.resize(control_->sizeHint());
  // The widget is the control's one object for assistive technology.
  host::qt::SetAccessibleFace(*control_, owner);
}

ControlHolder::~ControlHolder() {
  host_.listeners.erase(control_);
  control_->Listen(nullptr);
}

void ControlHolder::Report(std::string_view where, const platform::RuntimeError& error) const {
  host_.qt.onError(*control_, std::string(where), error);
}

bool ControlHolder::OnOwnThread(std::string_view where) const {
  if (QThread::currentThread() == owner_.thread()) return true;
  const QString name = owner_.objectName().isEmpty() ? QStringLiteral("(no name)") : owner_.objectName();
  qWarning("%s %s: %.*s called from a thread other than the widget's; refused, nothing changed",
           owner_.metaObject()->className(), qPrintable(name), static_cast<int>(where.size()), where.data());
  return false;
}

// A let that ends with an error may have changed some constituents before its failing step (a
// font size the text box and the label take and the picker refuses): what was saved before it is
// put back, so that a refused set changes nothing.
void ControlHolder::Set(std::string_view where, const std::function<void()>& let) {
  if (!OnOwnThread(where)) return;
  host::SavedControl before{defaultName_, {}, {}, 0};
  {
    host::SavedBag bag(before);
    control_->WriteProperties(bag);
  }
  const QPointer<QWidget> alive(&owner_);
  // The control object outlives its widget until the let has returned into this frame.
  const std::shared_ptr<host::UserControl> keep = control_->shared();
  auto& setting = host_.setting;
  setting.emplace_back(&owner_);
  ++depth_;
  std::optional<platform::RuntimeError> failed;
  try {
    let();
  } catch (const platform::RuntimeError& error) {
    failed = error;
  }
  setting.pop_back();
  if (!alive) return;
  if (failed) {
    try {
      host::SavedBag bag(before);
      control_->ReadProperties(bag);
    } catch (const platform::RuntimeError& undo) {
      Report(where, undo);
    }
    Report(where, *failed);
  }
  if (--depth_ == 0) Flush();
}

void ControlHolder::PropertyChanged(std::string_view name) {
  if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.emplace_back(name);
  if (depth_ == 0) Flush();
}

void ControlHolder::Handled() {
  if (depth_ == 0) Flush();
}

void ControlHolder::Watch() {
  const QMetaObject& meta = *owner_.metaObject();
  const QStringList excluded = SignalledByEvents();
  shown_.clear();
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    const QMetaProperty p = meta.property(i);
    if (p.hasNotifySignal() && !excluded.contains(QString::fromLatin1(p.name())))
      shown_.emplace_back(i, p.read(&owner_));
  }
  shown_.shrink_to_fit();
}

void ControlHolder::Sync() {
  const QPointer<QWidget> alive(&owner_);
  const QMetaObject& meta = *owner_.metaObject();
  for (auto& [index, shown] : shown_) {
    const QMetaProperty property = meta.property(index);
    QVariant now = property.read(&owner_);
    if (now == shown) continue;
    shown = now;
    const QMetaMethod signal = property.notifySignal();
    if (signal.parameterCount() == 0) signal.invoke(&owner_, Qt::DirectConnection);
    else
      signal.invoke(&owner_, Qt::DirectConnection,
                    QGenericArgument(signal.parameterTypeName(0).constData(), now.constData()));
    if (!alive) return;  // a slot deleted the widget
  }
}

void ControlHolder::Flush() {
  // A slot may set a property again; its notices form a batch of their own. One may also delete
  // the widget, whose other signals then go with it.
  const std::vector<std::string> names = std::exchange(pending_, {});
  const QPointer<QWidget> alive(&owner_);
  Sync();
  for (const std::string& name : names) {
    if (!alive) return;
    Notify(name);
  }
}

QByteArray ControlHolder::Save() const {
  const QString own = owner_.objectName();
  const std::string name = host::IsFormName(own.toStdString()) ? own.toStdString() : defaultName_;
  host::SavedControl saved{name, std::string(control_->control().Class().progId), {}, 0};
  host::SavedBag bag(saved);
  try {
    control_->WriteProperties(bag);
    return QByteArray::fromStdString(host::WriteFormFile({saved}));
  } catch (const platform::RuntimeError& error) {
    Report("saveState", error);
    return {};
  }
}

bool ControlHolder::Restore(const QByteArray& state, QString* error) {
  auto fail = [error](const QString& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (!OnOwnThread("restoreState")) return fail("restoreState was called from a thread other than the widget's");
  std::vector<host::SavedControl> saved;
  try {
    saved = host::ReadFormFile(std::string_view(state.constData(), static_cast<std::size_t>(state.size())));
  } catch (const host::FormFileError& e) {
    return fail(QString::fromUtf8(e.what()));
  }
  if (saved.size() != 1) return fail(QString("a state holds one control; this one holds %1").arg(saved.size()));
  const std::string progId(control_->control().Class().progId);
  if (saved[0].progId != progId)
    return fail(QString("the state is of a %1, not of a %2")
                    .arg(QString::fromStdString(saved[0].progId), QString::fromStdString(progId)));
  if (const QString why = Refuses(saved[0]); !why.isEmpty()) return fail(why);

  // ReadProperties sends no change notices: the set's end signals what it changed.
  bool restored = true;
  const auto scratch = [&](const host::SavedControl&) {
    return std::make_unique<host::qt::ScratchControl>(host::qt::SilentHost(host_.qt), defaultName_, factory_());
  };
  const auto apply = [&](host::SavedControl& c) {
    host::SavedBag bag(c);
    Set("restoreState", [&] {
      try {
        control_->ReadProperties(bag);
      } catch (const platform::RuntimeError&) {
        restored = false;
        throw;
      }
    });
  };
  if (const auto refusal = host::TryThenApply(saved, scratch, apply))
    return fail(QString("the control refuses its saved properties: ") + QString::fromUtf8(refusal->error.what()));
  return restored || fail("the control could not take its saved properties; see the error reported");
}

QColor ColorFromValue(std::int32_t value, const QPalette& palette) { return host::qtgui::ColorOf(value, palette); }

std::int32_t ValueFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(rgb.blue()) << 16 |
                                   static_cast<std::uint32_t>(rgb.green()) << 8 |
                                   static_cast<std::uint32_t>(rgb.red()));
}

}  // namespace desklets
