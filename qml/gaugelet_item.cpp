/*
 * Puts a gauge::Gaugelet on a Qt Quick item through Private, a GaugeletFace over ItemHolder that
 * holds the control as the item's child. Getters read the bar directly, and each setter hands its
 * value to the face, except between classBegin and componentComplete, when the value is only
 * stored. componentComplete passes the stored values together to SetState and empties them, and
 * geometryChange keeps the control sized to the item through Fit.
 */
#include "qml/gaugelet_item.h"

#include <optional>
#include <utility>

#include "gauge/gaugelet.h"
#include "qml/holder.h"
#include "widgets/core/gaugelet_face.h"

namespace desklets::quick {

class GaugeletItem::Private : public faces::GaugeletFace<ItemHolder> {
 public:
  explicit Private(GaugeletItem& item)
      : GaugeletFace(item, "Gaugelet", [] { return std::make_shared<gauge::Gaugelet>(); }), q(item) {}

  GaugeletItem& q;
  // While QML makes the item: what its declaration gives, taken as a whole once it is complete.
  bool declaring = false;
  // Each stays empty unless the declaration assigned that property; setRange fills both ends.
  std::optional<int> maximum, minimum, value;
};

// The percentage's font is the design's, whatever the bar's state: the implicit size never changes.
GaugeletItem::GaugeletItem(QQuickItem* parent) : QQuickItem(parent), d(std::make_unique<Private>(*this)) {
  const QSize size = d->PreferredSize();
  setImplicitSize(size.width(), size.height());
  d->Watch();
}

GaugeletItem::~GaugeletItem() = default;

int GaugeletItem::maximum() const { return d->bar().Max(); }
int GaugeletItem::minimum() const { return d->bar().Min(); }
int GaugeletItem::value() const { return d->bar().Value(); }

QString GaugeletItem::text() const { return d->Text(); }

void GaugeletItem::setMaximum(int maximum) {
  if (d->declaring) d->maximum = maximum;
  else d->SetMaximum(maximum);
}
void GaugeletItem::setMinimum(int minimum) {
  if (d->declaring) d->minimum = minimum;
  else d->SetMinimum(minimum);
}
void GaugeletItem::setValue(int value) {
  if (d->declaring) d->value = value;
  else d->SetValue(value);
}
void GaugeletItem::setRange(int minimum, int maximum) {
  if (d->declaring) {
    d->minimum = minimum;
    d->maximum = maximum;
  } else {
    d->SetRange(minimum, maximum);
  }
}

QString GaugeletItem::saveState() const { return d->Save(); }
bool GaugeletItem::restoreState(const QString& state) { return d->Restore(state); }

void GaugeletItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  d->Fit();
}

void GaugeletItem::classBegin() {
  QQuickItem::classBegin();
  d->declaring = true;
}

void GaugeletItem::componentComplete() {
  QQuickItem::componentComplete();
  d->declaring = false;
  // Suppose value: 150 is assigned before maximum: 200. A lone set of 150 would fail against the
  // default maximum of 100, but stored and passed together the two values are taken as a whole.
  // std::exchange leaves each optional empty again.
  d->SetState(std::exchange(d->maximum, std::nullopt), std::exchange(d->minimum, std::nullopt),
              std::exchange(d->value, std::nullopt));
}

}  // namespace desklets::quick
