#include "qml/fieldlet_item.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>

#include "field/fieldlet.h"
#include "qml/holder.h"
#include "widgets/core/fieldlet_face.h"

namespace desklets::quick {

class FieldletItem::Private : public faces::FieldletFace<ItemHolder> {
 public:
  explicit Private(FieldletItem& item)
      : FieldletFace(item, "Fieldlet", [] { return std::make_shared<field::Fieldlet>(); }), q(item) {}

  void TextChanged(const QString& text) override { emit q.textChanged(text); }
  void DoubleClicked() override { emit q.doubleClicked(); }
  // QML passes no int by reference: the handlers change the event's key.
  int KeyPress(int typed) override {
    FieldletKeyEvent event(typed);
    emit q.keyPress(&event);
    return event.key();
  }
  void KeyUp(int keyCode, int shift) override { emit q.keyUp(keyCode, shift); }
  void EditingFinished() override { emit q.editingFinished(); }

  FieldletItem& q;
};

FieldletItem::FieldletItem(QQuickItem* parent) : QQuickItem(parent), d(std::make_unique<Private>(*this)) {
  setActiveFocusOnTab(true);
  // As QLineEdit's: seventeen characters wide, one line and a margin high.
  const QFontMetrics metrics(QGuiApplication::font());
  setImplicitSize(metrics.horizontalAdvance(QLatin1Char('x')) * 17, metrics.height() + 6);
  d->Watch();
}

FieldletItem::~FieldletItem() = default;

QString FieldletItem::caption() const { return d->Caption(); }
QString FieldletItem::text() const { return d->Text(); }
int FieldletItem::fontSize() const { return d->FontSize(); }
bool FieldletItem::isLocked() const { return d->Locked(); }
QColor FieldletItem::backColor() const { return d->BackColor(QGuiApplication::palette()); }
FieldletItem::DataType FieldletItem::dataType() const { return d->IsText() ? Text : Date; }
QDate FieldletItem::date() const { return d->Date(); }

void FieldletItem::setCaption(const QString& caption) { d->SetCaption(caption); }
void FieldletItem::setText(const QString& text) { d->SetText(text); }
void FieldletItem::setFontSize(int points) { d->SetFontSize(points); }
void FieldletItem::setLocked(bool locked) { d->SetLocked(locked); }
void FieldletItem::setBackColor(const QColor& color) { d->SetBackColor(color); }
void FieldletItem::setDataType(DataType type) { d->SetDataType(type == Text); }
void FieldletItem::setDate(const QDate& date) { d->SetDate(date); }

QString FieldletItem::saveState() const { return d->Save(); }
bool FieldletItem::restoreState(const QString& state) { return d->Restore(state); }

void FieldletItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  d->Fit();
}

// The focus arriving at the field is the control's GotFocus: it opens an editor. The control's
// accessible object tells assistive technology of it, once, not QQuickItem's handler.
void FieldletItem::focusInEvent(QFocusEvent* event) { QCoreApplication::sendEvent(&d->control(), event); }

}  // namespace desklets::quick
