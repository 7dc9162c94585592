#include "qml/fieldlet_item.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>

#include <optional>
#include <utility>

#include "field/fieldlet.h"
#include "qml/holder.h"
#include "widgets/core/fieldlet_face.h"

namespace desklets::quick {

class FieldletItem::Private : public faces::FieldletFace<ItemHolder> {
 public:
  explicit Private(FieldletItem& item)
      : FieldletFace(item, "Fieldlet", [] { return std::make_shared<field::Fieldlet>(); }), q(item) {}

  void TextChanged(const QString&) override { emit q.textChanged(); }
  void DoubleClicked() override { emit q.doubleClicked(); }
  // QML passes no int by reference: the handlers change the event's key.
  int KeyPress(int typed) override {
    FieldletKeyEvent event(typed);
    emit q.keyPress(&event);
    return event.key();
  }
  void KeyUp(int keyCode, int shift) override { emit q.keyUp(keyCode, shift); }
  // The closed editor keeps no focus in the field's scope: the next focus to arrive at the field
  // is the field's own, which opens an editor again.
  void EditingFinished() override {
    if (QQuickItem* inner = q.scopedFocusItem(); inner != nullptr && !inner->hasActiveFocus()) inner->setFocus(false);
    emit q.editingFinished();
  }
  // As TextField's: accepted, then editingFinished.
  void ReturnTyped() override {
    const QPointer<FieldletItem> alive(&q);
    emit q.accepted();
    if (alive) emit q.editingFinished();
  }
  // The implicit size of the font size and caption, measured again only when one of them changed.
  void Settled() override {
    const int points = FontSize();
    QString shown = Caption();
    if (points == measuredPoints && shown == measuredCaption) return;
    measuredPoints = points;
    measuredCaption = std::move(shown);
    const QSize size = faces::FieldSize(Font(), measuredCaption);
    q.setImplicitSize(size.width(), size.height());
  }

  // What a declaration gives, taken once the item is complete, in the order a form sets it.
  void TakeDeclared() {
    declaring = false;
    if (auto v = std::exchange(date, std::nullopt)) SetDate(*v);
    if (auto v = std::exchange(dataType, std::nullopt)) SetDataType(*v == FieldletItem::Text);
    if (auto v = std::exchange(caption, std::nullopt)) SetCaption(*v);
    if (auto v = std::exchange(text, std::nullopt)) SetText(*v);
    if (auto v = std::exchange(fontSize, std::nullopt)) SetFontSize(*v);
    if (auto v = std::exchange(locked, std::nullopt)) SetLocked(*v);
    if (auto v = std::exchange(backColor, std::nullopt)) SetBackColor(*v);
  }

  FieldletItem& q;
  int measuredPoints = -1;
  QString measuredCaption;
  bool declaring = false;
  std::optional<QDate> date;
  std::optional<DataType> dataType;
  std::optional<QString> caption, text;
  std::optional<int> fontSize;
  std::optional<bool> locked;
  std::optional<QColor> backColor;
};

FieldletItem::FieldletItem(QQuickItem* parent) : QQuickItem(parent), d(std::make_unique<Private>(*this)) {
  setActiveFocusOnTab(true);
  // The editor takes the focus within the field while the focus is still arriving at it: in a
  // scope of its own, that does not send the focus back to the field, which would close the
  // editor it has just opened (an editingFinished on opening).
  setFlag(ItemIsFocusScope);
  d->Settled();
  d->Watch();
}

// An editor with the focus going with the field leaves the focus to the field, its scope.
FieldletItem::~FieldletItem() { leaving_ = true; }

QString FieldletItem::caption() const { return d->Caption(); }
QString FieldletItem::text() const { return d->Text(); }
int FieldletItem::fontSize() const { return d->FontSize(); }
bool FieldletItem::isLocked() const { return d->Locked(); }
QColor FieldletItem::backColor() const { return d->BackColor(QGuiApplication::palette()); }
FieldletItem::DataType FieldletItem::dataType() const { return d->IsText() ? Text : Date; }
QDate FieldletItem::date() const { return d->Date(); }

void FieldletItem::setCaption(const QString& caption) {
  if (d->declaring) d->caption = caption;
  else d->SetCaption(caption);
}
void FieldletItem::setText(const QString& text) {
  if (d->declaring) d->text = text;
  else d->SetText(text);
}
void FieldletItem::setFontSize(int points) {
  if (d->declaring) d->fontSize = points;
  else d->SetFontSize(points);
}
void FieldletItem::setLocked(bool locked) {
  if (d->declaring) d->locked = locked;
  else d->SetLocked(locked);
}
void FieldletItem::setBackColor(const QColor& color) {
  if (d->declaring) d->backColor = color;
  else d->SetBackColor(color);
}
void FieldletItem::setDataType(DataType type) {
  if (d->declaring) d->dataType = type;
  else d->SetDataType(type == Text);
}
void FieldletItem::setDate(const QDate& date) {
  if (d->declaring) d->date = date;
  else d->SetDate(date);
}

QString FieldletItem::saveState() const { return d->Save(); }
bool FieldletItem::restoreState(const QString& state) { return d->Restore(state); }

void FieldletItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  d->Fit();
}

// The focus arriving at the field is the control's GotFocus: it opens an editor. The control's
// accessible object tells assistive technology of it, once, not QQuickItem's handler.
void FieldletItem::focusInEvent(QFocusEvent* event) {
  if (!leaving_) QCoreApplication::sendEvent(&d->control(), event);
}

void FieldletItem::classBegin() {
  QQuickItem::classBegin();
  d->declaring = true;
}

void FieldletItem::componentComplete() {
  QQuickItem::componentComplete();
  d->TakeDeclared();
}

}  // namespace desklets::quick
