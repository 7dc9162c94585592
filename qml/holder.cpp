/*
 * Builds a QuickControl on the process's single ItemHost as a child of the owner item. It records
 * this holder in the host's listeners under that control, then calls Hold and Start. The
 * destructor undoes these steps in reverse order.
 */
#include "qml/holder.h"

#include "host/quick/accessible.h"
#include "host/quick/form.h"

namespace desklets::quick {

using host::quick::QuickControl;

ItemHolder::ItemHolder(QQuickItem& owner, std::string defaultName, ControlFactory factory)
    : FaceHolder(owner, defaultName, factory), owner_(owner) {
  ItemHost& host = ItemHost::Instance();
  control_ = new QuickControl(host.quick, std::move(defaultName), factory(), &owner);
  control_->setActiveFocusOnTab(false);  // the item is what the Tab key reaches
  host::quick::SetAccessibleFace(*control_, owner);
  host.listeners[control_] = this;
  Hold(*control_);
  Start();
}

ItemHolder::~ItemHolder() {
  // Erased before the control is deleted, so the listeners never map a freed control.
  ItemHost::Instance().listeners.erase(control_);
  Release();
  delete control_;
}

void ItemHolder::Fit() {
  // Compared first, so an unchanged size makes no setSize call.
  if (control_->size() != owner_.size()) control_->setSize(owner_.size());
}

void ItemHolder::Report(std::string_view where, const platform::RuntimeError& error) const {
  ItemHost::Instance().Report(*control_, std::string(where), error);
}

bool ItemHolder::Restore(const QString& state) {
  QString why;
  if (FaceHolder::Restore(state.toStdString(), why)) return true;
  // A refusal that gives no reason returns false without a report.
  if (!why.isEmpty())
    Report("restoreState", platform::RuntimeError(platform::kInvalidPropertyValue, why.toStdString()));
  return false;
}

std::unique_ptr<host::AnyScratch> ItemHolder::NewScratch(const std::string& name, const ControlFactory& factory) const {
  return std::make_unique<host::quick::ScratchControl>(host::quick::SilentHost(quickHost()), name, factory());
}

}  // namespace desklets::quick
