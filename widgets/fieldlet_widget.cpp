/*
 * FieldletWidget is a QWidget that holds a Fieldlet control through Private, which is both the
 * ControlHolder and the FieldletFace. Public getters and setters forward to the face, and its sets
 * go through the holder's thread check. The face's virtual hooks turn the control's events and
 * notices into the widget's Qt signals. The control is resized to fill the widget, and the size
 * hint follows the font size and caption, with the layout told of a change from Settled.
 */
#include <QResizeEvent>

#include <utility>

#include "field/fieldlet.h"
#include "widgets/core/fieldlet_face.h"
#include "widgets/holder.h"

namespace desklets {

namespace {
// A fixed floor for layouts, whatever the font.
constexpr QSize kSmallest(40, 16);
}  // namespace

class DESKLETS_NO_EXPORT FieldletWidget::Private : public faces::FieldletFace<ControlHolder> {
 public:
  Private(FieldletWidget& widget, Host& host)
      : FieldletFace(host, widget, "Fieldlet", [] { return std::make_shared<field::Fieldlet>(); }), q(widget) {}

  void TextChanged(const QString& text) override { emit q.textChanged(text); }
  void DoubleClicked() override { emit q.doubleClicked(); }
  // The result is whatever `key` holds once the signal's handlers have run; the face writes it
  // back into the event's argument.
  int KeyPress(int typed) override {
    int key = typed;
    emit q.keyPress(key);
    return key;
  }
  void KeyUp(int keyCode, int shift) override { emit q.keyUp(keyCode, shift); }
  void EditingFinished() override { emit q.editingFinished(); }
  // A new font size or caption gives a new preferred size.
  void Settled() override {
    const int points = FontSize();
    QString shown = Caption();
    // Unchanged font size and caption skip updateGeometry, so settling after other properties does
    // not relayout the widget.
    if (points == hintedPoints && shown == hintedCaption) return;
    hintedPoints = points;
    hintedCaption = std::move(shown);
    q.updateGeometry();
  }

  FieldletWidget& q;
  int hintedPoints = 0;
  QString hintedCaption;
};

FieldletWidget::FieldletWidget(QWidget* parent) : FieldletWidget(Host::defaultHost(), parent) {}

FieldletWidget::FieldletWidget(Host& host, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, host)) {
  // The caption is not seeded, so the first Settled with a non-empty caption updates the geometry
  // once.
  d->hintedPoints = d->FontSize();
  // Watch runs only after Private is fully built, so the property notices it connects reach the
  // finished face.
  d->Watch();
}

FieldletWidget::~FieldletWidget() = default;

QString FieldletWidget::caption() const { return d->Caption(); }
QString FieldletWidget::text() const { return d->Text(); }
int FieldletWidget::fontSize() const { return d->FontSize(); }
bool FieldletWidget::isLocked() const { return d->Locked(); }
QColor FieldletWidget::backColor() const { return d->BackColor(palette()); }
// Any type that is not text is reported as Date.
FieldletWidget::DataType FieldletWidget::dataType() const { return d->IsText() ? Text : Date; }
QDate FieldletWidget::date() const { return d->Date(); }

void FieldletWidget::setCaption(const QString& caption) { d->SetCaption(caption); }
void FieldletWidget::setText(const QString& text) { d->SetText(text); }
void FieldletWidget::setFontSize(int points) { d->SetFontSize(points); }
void FieldletWidget::setLocked(bool locked) { d->SetLocked(locked); }
void FieldletWidget::setBackColor(const QColor& color) { d->SetBackColor(color); }
void FieldletWidget::setDataType(DataType type) { d->SetDataType(type == Text); }
void FieldletWidget::setDate(const QDate& date) { d->SetDate(date); }

QByteArray FieldletWidget::saveState() const { return d->Save(); }

bool FieldletWidget::restoreState(const QByteArray& state, QString* error) { return d->Restore(state, error); }

// In the field's font at its size, wide enough for the caption (faces::FieldSize).
QSize FieldletWidget::sizeHint() const { return d->PreferredSize(); }

void FieldletWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // After the widget's enabled state changes, the control is asked to repaint.
  if (event->type() == QEvent::EnabledChange) d->control().update();
}
QSize FieldletWidget::minimumSizeHint() const { return kSmallest; }

void FieldletWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The control always covers the widget's whole rectangle, so its own extent follows the widget's
  // layout.
  d->control().setGeometry(rect());
}

}  // namespace desklets
