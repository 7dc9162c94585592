#include "qml/holder.h"

#include <algorithm>
#include <optional>

#include "host/quick/form.h"
#include "host/try_then_apply.h"
#include "platform/classinfo.h"

namespace desklets::quick {

using host::quick::QuickControl;

ItemHolder::ItemHolder(QQuickItem& owner, std::string defaultName, ControlFactory factory)
    : owner_(owner), defaultName_(std::move(defaultName)), factory_(std::move(factory)) {
  ItemHost& host = ItemHost::Instance();
  control_ = new QuickControl(host.quick, defaultName_, factory_(), &owner);
  control_->setActiveFocusOnTab(false);  // the item is what the Tab key reaches
  host.listeners[control_] = this;
  try {
    control_->Initialize();
    control_->Resize(control_->Width(), control_->Height());
  } catch (const platform::RuntimeError& error) {
    Report("UserControl_Initialize", error);
  }
}

ItemHolder::~ItemHolder() {
  ItemHost::Instance().listeners.erase(control_);
  delete control_;
}

void ItemHolder::Fit() {
  if (control_->size() != owner_.size()) control_->setSize(owner_.size());
}

void ItemHolder::Report(std::string_view where, const platform::RuntimeError& error) const {
  ItemHost::Instance().Report(*control_, std::string(where), error);
}

void ItemHolder::Set(std::string_view where, const std::function<void()>& let) {
  host::SavedControl before{defaultName_, {}, {}, 0};
  {
    host::SavedBag bag(before);
    control_->WriteProperties(bag);
  }
  const QPointer<QQuickItem> alive(&owner_);
  // The control object outlives its item until the let has returned into this frame.
  const std::shared_ptr<host::UserControl> keep = control_->shared();
  ++depth_;
  std::optional<platform::RuntimeError> failed;
  try {
    let();
  } catch (const platform::RuntimeError& error) {
    failed = error;
  }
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

void ItemHolder::PropertyChanged(std::string_view name) {
  if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.emplace_back(name);
  if (depth_ == 0) Flush();
}

void ItemHolder::Handled() {
  if (depth_ == 0) Flush();
}

void ItemHolder::Watch() {
  const QMetaObject& meta = *owner_.metaObject();
  const QStringList excluded = SignalledByEvents();
  shown_.clear();
  for (int i = QQuickItem::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i) {
    const QMetaProperty p = meta.property(i);
    if (p.hasNotifySignal() && !p.isConstant() && !excluded.contains(QString::fromLatin1(p.name())))
      shown_.emplace_back(i, p.read(&owner_));
  }
}

void ItemHolder::Sync() {
  const QPointer<QQuickItem> alive(&owner_);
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
    if (!alive) return;  // a handler deleted the item
  }
}

void ItemHolder::Flush() {
  const std::vector<std::string> names = std::exchange(pending_, {});
  const QPointer<QQuickItem> alive(&owner_);
  Sync();
  for (const std::string& name : names) {
    if (!alive) return;
    Notify(name);
  }
}

QString ItemHolder::Save() const {
  const QString own = owner_.objectName();
  const std::string name = host::IsFormName(own.toStdString()) ? own.toStdString() : defaultName_;
  host::SavedControl saved{name, std::string(control_->control().Class().progId), {}, 0};
  host::SavedBag bag(saved);
  try {
    control_->WriteProperties(bag);
    return QString::fromStdString(host::WriteFormFile({saved}));
  } catch (const platform::RuntimeError& error) {
    Report("saveState", error);
    return {};
  }
}

bool ItemHolder::Restore(const QString& state) {
  auto fail = [this](const QString& why) {
    Report("restoreState", platform::RuntimeError(platform::kInvalidPropertyValue, why.toStdString()));
    return false;
  };
  std::vector<host::SavedControl> saved;
  const std::string text = state.toStdString();
  try {
    saved = host::ReadFormFile(text);
  } catch (const host::FormFileError& e) {
    return fail(QString::fromUtf8(e.what()));
  }
  if (saved.size() != 1) return fail(QString("a state holds one control; this one holds %1").arg(saved.size()));
  const std::string progId(control_->control().Class().progId);
  if (saved[0].progId != progId)
    return fail(QString("the state is of a %1, not of a %2")
                    .arg(QString::fromStdString(saved[0].progId), QString::fromStdString(progId)));
  if (const QString why = Refuses(saved[0]); !why.isEmpty()) return fail(why);

  bool restored = true;
  const auto scratch = [&](const host::SavedControl&) {
    return std::make_unique<host::quick::ScratchControl>(host::quick::SilentHost(quickHost()), defaultName_,
                                                         factory_());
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
  return restored;
}

}  // namespace desklets::quick
