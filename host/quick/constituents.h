// The Qt Quick host's constituents: each of the shared kinds (host/stock_constituents.h,
// host/object_constituent.h) shown by a child item of the control. The kind keeps the state in
// twips as set; the item shows the place in logical pixels, the visibility, and takes the focus.
#pragma once

#include <QPointer>
#include <QQuickItem>

#include <string>

#include "host/constituent.h"
#include "host/quick/quick_control.h"
#include "host/quick/relay.h"
#include "host/site.h"

namespace host::quick {

// The item that shows a constituent; null while a constituent that makes it late has not made
// it yet.
class QuickView {
 public:
  virtual ~QuickView() = default;
  QQuickItem* item() const { return item_; }

 protected:
  void Adopt(QQuickItem* item, const std::string& name) {
    item_ = item;
    item->setObjectName(QString::fromStdString(name));
  }

 private:
  QPointer<QQuickItem> item_;
};

template <class Kind>
class QuickConstituent : public Kind, public QuickView {
 public:
  // Stacked by its place in the design, whenever its item is made.
  QuickConstituent(QuickControl& owner, const ConstituentDesign& design)
      : Kind(owner, design), owner_(owner), order_(static_cast<qreal>(owner.constituents().size())) {}

  void Place() override {
    if (item() == nullptr) return;
    const QRectF r = owner_.ToPixels(this->left, this->top, this->width, this->height);
    item()->setPosition(r.topLeft());
    item()->setSize(r.size());
  }

 protected:
  bool Draws() const override { return true; }
  void Show() override {
    if (this->visible) Realize();
    if (item() != nullptr) item()->setVisible(this->visible);
  }
  void Focus() override {
    Realize();
    item()->forceActiveFocus(Qt::OtherFocusReason);
  }
  // Builds the item of a constituent that makes it only when first needed.
  virtual void Realize() {}
  void Adopt(QQuickItem* item) {
    QuickView::Adopt(item, this->name());
    item->setZ(order_);
  }

  QuickControl& owner_;

 private:
  qreal order_;
};

// A constituent edited in a QML TextInput (the property "input" of the item its QML makes), made
// the first time it is shown or focused: a field that is never edited makes none.
template <class Kind>
class QuickEditor : public QuickConstituent<Kind> {
 public:
  // `kind` names its QML file (MakeItem).
  QuickEditor(QuickControl& owner, const ConstituentDesign& design, const char* kind)
      : QuickConstituent<Kind>(owner, design), kind_(kind) {}

  // The TextInput, made now if it was not yet.
  QQuickItem* input() {
    Realize();
    return input_;
  }

 protected:
  void Focus() override { input()->forceActiveFocus(Qt::OtherFocusReason); }
  void Realize() final {
    if (this->item() != nullptr) return;
    QQuickItem* made = MakeItem(this->owner_, kind_);
    // Owned as an item of the control, which deletes it, and not as its QObject: Qt Quick then
    // tells assistive technology nothing of the editor's focus as the face's; the control's
    // accessible object tells it, once (accessible.h).
    made->setParent(nullptr);
    this->Adopt(made);
    input_ = made->property("input").template value<QQuickItem*>();
    made->setVisible(this->visible);
    this->Place();
    Made(*made);
  }
  // Shows the state on the item just made, then hears its edits.
  virtual void Made(QQuickItem& made) = 0;

  QPointer<QQuickItem> input_;

 private:
  const char* kind_;
};

// Whether the focus left a constituent for a place within the scene: a message box or a pop-up
// taking the keys, or the window losing activation, does not move the focus within it.
inline bool FromOutside(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The constituent classes the Qt Quick host makes, and the object classes it knows by ProgID.
const ConstituentClasses& QuickClasses();

}  // namespace host::quick
