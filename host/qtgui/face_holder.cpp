#include "host/qtgui/face_holder.h"

#include <QMetaProperty>
#include <QPointer>

#include <algorithm>
#include <optional>

#include "host/qtgui/colours.h"
#include "host/stock_constituents.h"
#include "host/try_then_apply.h"
#include "platform/classinfo.h"

namespace host::qtgui {

FaceHolder::FaceHolder(QObject& face, std::string defaultName, ControlFactory factory)
    : face_(face), defaultName_(std::move(defaultName)), factory_(std::move(factory)) {}

FaceHolder::~FaceHolder() { Release(); }

void FaceHolder::Release() {
  if (site_ != nullptr) site_->Listen(nullptr);
  site_ = nullptr;
}

void FaceHolder::Hold(SiteBase& site) {
  site_ = &site;
  site.Listen(this);
}

void FaceHolder::Start() {
  try {
    site_->Initialize();
    site_->Resize(site_->Width(), site_->Height());
  } catch (const platform::RuntimeError& error) {
    Report("UserControl_Initialize", error);
  }
}

// A let that ends with an error may have changed some constituents before its failing step (a
// font size the text box and the label take and the picker refuses): what was saved before it is
// put back, so that a refused set changes nothing.
void FaceHolder::Set(std::string_view where, const std::function<void()>& let) {
  SavedControl before{defaultName_, {}, {}, 0};
  {
    SavedBag bag(before);
    site_->WriteProperties(bag);
  }
  const QPointer<QObject> alive(&face_);
  // The control outlives its face until the let has returned into this frame.
  const std::shared_ptr<UserControl> keep = site_->shared();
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
      SavedBag bag(before);
      site_->ReadProperties(bag);
    } catch (const platform::RuntimeError& undo) {
      Report(where, undo);
    }
    Report(where, *failed);
  }
  if (--depth_ == 0) Flush();
}

void FaceHolder::PropertyChanged(std::string_view name) {
  if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.emplace_back(name);
  if (depth_ == 0) Flush();
}

void FaceHolder::Handled() {
  if (depth_ == 0) Flush();
}

void FaceHolder::Watch(int first) {
  const QMetaObject& meta = *face_.metaObject();
  const QStringList excluded = SignalledByEvents();
  shown_.clear();
  for (int i = first; i < meta.propertyCount(); ++i) {
    const QMetaProperty p = meta.property(i);
    if (p.hasNotifySignal() && !p.isConstant() && !excluded.contains(QString::fromLatin1(p.name())))
      shown_.emplace_back(i, p.read(&face_));
  }
  shown_.shrink_to_fit();
}

void FaceHolder::Sync() {
  const QPointer<QObject> alive(&face_);
  const QMetaObject& meta = *face_.metaObject();
  for (auto& [index, shown] : shown_) {
    const QMetaProperty property = meta.property(index);
    QVariant now = property.read(&face_);
    if (now == shown) continue;
    shown = now;
    const QMetaMethod signal = property.notifySignal();
    if (signal.parameterCount() == 0) signal.invoke(&face_, Qt::DirectConnection);
    else
      signal.invoke(&face_, Qt::DirectConnection,
                    QGenericArgument(signal.parameterTypeName(0).constData(), now.constData()));
    if (!alive) return;  // a slot deleted the face
  }
}

void FaceHolder::Flush() {
  // A slot may set a property again; its notices form a batch of their own. One may also delete
  // the face, whose other signals then go with it.
  const std::vector<std::string> names = std::exchange(pending_, {});
  const QPointer<QObject> alive(&face_);
  Sync();
  for (const std::string& name : names) {
    if (!alive) return;
    Notify(name);
  }
  if (alive) Settled();
}

std::string FaceHolder::Save() const {
  const std::string own = face_.objectName().toStdString();
  SavedControl saved{IsFormName(own) ? own : defaultName_, std::string(site_->control().Class().progId), {}, 0};
  SavedBag bag(saved);
  try {
    site_->WriteProperties(bag);
    return WriteFormFile({saved});
  } catch (const platform::RuntimeError& error) {
    Report("saveState", error);
    return {};
  }
}

bool FaceHolder::Restore(std::string_view state, QString& why) {
  auto fail = [&why](const QString& reason) {
    why = reason;
    return false;
  };
  std::vector<SavedControl> saved;
  try {
    saved = ReadFormFile(state);
  } catch (const FormFileError& e) {
    return fail(QString::fromUtf8(e.what()));
  }
  if (saved.size() != 1) return fail(QString("a state holds one control; this one holds %1").arg(saved.size()));
  const std::string progId(site_->control().Class().progId);
  if (saved[0].progId != progId)
    return fail(QString("the state is of a %1, not of a %2")
                    .arg(QString::fromStdString(saved[0].progId), QString::fromStdString(progId)));
  if (const QString refused = Refuses(saved[0]); !refused.isEmpty()) return fail(refused);

  // ReadProperties sends no change notices: the set's end signals what it changed.
  bool restored = true;
  const auto scratch = [&](const SavedControl&) { return NewScratch(defaultName_, factory_); };
  const auto apply = [&](SavedControl& c) {
    SavedBag bag(c);
    Set("restoreState", [&] {
      try {
        site_->ReadProperties(bag);
      } catch (const platform::RuntimeError&) {
        restored = false;
        throw;
      }
    });
  };
  if (const auto refusal = TryThenApply(saved, scratch, apply))
    return fail(QString("the control refuses its saved properties: ") + QString::fromUtf8(refusal->error.what()));
  return restored || fail(QString());
}

QFont CaptionFont(const ControlDesign& design) {
  for (const ConstituentDesign& c : design.constituents)
    if (c.kind == ConstituentKind::Label)
      if (const platform::Variant* font = c.Find("Font")) return FontFrom(FontOf(*font));
  return QFont();
}

}  // namespace host::qtgui
