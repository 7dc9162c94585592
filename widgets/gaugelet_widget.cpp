/*
 * GaugeletWidget is a QWidget holding a Gaugelet control through Private, which is both the
 * ControlHolder and the GaugeletFace. Setters forward to the face, which skips values the bar
 * already has and orders range lets itself. Getters for the ends and value read the bar directly.
 * No events are turned into signals, because the bar raises none.
 */
#include <QPointer>
#include <QResizeEvent>

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "gauge/gaugelet.h"
#include "widgets/core/gaugelet_face.h"
#include "widgets/holder.h"

namespace desklets {

namespace {
// Smaller than this the percentage no longer fits.
constexpr QSize kSmallest(60, 20);

}  // namespace

class DESKLETS_NO_EXPORT GaugeletWidget::Private : public faces::GaugeletFace<ControlHolder> {
 public:
  // The face adds no signal hooks here, since its Event ignores everything.
  Private(GaugeletWidget& widget, Host& host)
      : GaugeletFace(host, widget, "Gaugelet", [] { return std::make_shared<gauge::Gaugelet>(); }) {}
  // The property signals come from Watch(); assistive technology hears of changes from the host.
};

GaugeletWidget::GaugeletWidget(QWidget* parent) : GaugeletWidget(Host::defaultHost(), parent) {}

GaugeletWidget::GaugeletWidget(Host& host, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, host)) {
  d->Watch();
}

GaugeletWidget::~GaugeletWidget() = default;

// These read the bar directly, without the holder's Get and its fallback, as the text getter uses.
int GaugeletWidget::maximum() const { return d->bar().Max(); }
int GaugeletWidget::minimum() const { return d->bar().Min(); }
int GaugeletWidget::value() const { return d->bar().Value(); }

QString GaugeletWidget::text() const { return d->Text(); }

void GaugeletWidget::setMaximum(int maximum) { d->SetMaximum(maximum); }
void GaugeletWidget::setMinimum(int minimum) { d->SetMinimum(minimum); }
void GaugeletWidget::setValue(int value) { d->SetValue(value); }
// Only a change to either end runs the lets, and both ends go in the order ApplyBarRange picks.
void GaugeletWidget::setRange(int minimum, int maximum) { d->SetRange(minimum, maximum); }

QByteArray GaugeletWidget::saveState() const { return d->Save(); }

bool GaugeletWidget::restoreState(const QByteArray& state, QString* error) { return d->Restore(state, error); }

// In the percentage's font (faces::BarSize).
QSize GaugeletWidget::sizeHint() const { return d->PreferredSize(); }
QSize GaugeletWidget::minimumSizeHint() const { return kSmallest; }

void GaugeletWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) d->control().update();
}

void GaugeletWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The control always fills the widget's whole rectangle.
  d->control().setGeometry(rect());
}

}  // namespace desklets
