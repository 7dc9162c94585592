#include "qml/gaugelet_item.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "gauge/gaugelet.h"
#include "qml/holder.h"
#include "widgets/core/gaugelet_face.h"

namespace desklets::quick {

class GaugeletItem::Private : public faces::GaugeletFace<ItemHolder> {
 public:
  explicit Private(GaugeletItem& item)
      : GaugeletFace(item, "Gaugelet", [] { return std::make_shared<gauge::Gaugelet>(); }) {}
};

GaugeletItem::GaugeletItem(QQuickItem* parent) : QQuickItem(parent), d(std::make_unique<Private>(*this)) {
  // As QProgressBar's: seven lines of the font wide, one line and a margin high.
  const QFontMetrics metrics(QGuiApplication::font());
  const int line = std::max(9, metrics.height());
  setImplicitSize(line * 7 + 6, metrics.height() + 8);
  d->Watch();
}

GaugeletItem::~GaugeletItem() = default;

int GaugeletItem::maximum() const { return d->bar().Max(); }
int GaugeletItem::minimum() const { return d->bar().Min(); }
int GaugeletItem::value() const { return d->bar().Value(); }

QString GaugeletItem::text() const { return d->Text(); }

void GaugeletItem::setMaximum(int maximum) { d->SetMaximum(maximum); }
void GaugeletItem::setMinimum(int minimum) { d->SetMinimum(minimum); }
void GaugeletItem::setValue(int value) { d->SetValue(value); }
void GaugeletItem::setRange(int minimum, int maximum) { d->SetRange(minimum, maximum); }

QString GaugeletItem::saveState() const { return d->Save(); }
bool GaugeletItem::restoreState(const QString& state) { return d->Restore(state); }

void GaugeletItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  d->Fit();
}

}  // namespace desklets::quick
