#include <QAccessible>
#include <QResizeEvent>

#include "gauge/gaugelet.h"
#include "widgets/holder.h"

namespace desklets {

namespace {
// Smaller than this the percentage no longer fits.
constexpr QSize kSmallest(60, 20);
}  // namespace

class GaugeletWidget::Private : public ControlHolder {
 public:
  Private(GaugeletWidget& widget, Host& host)
      : ControlHolder(host, widget, "Gaugelet", [] { return std::make_shared<gauge::Gaugelet>(); }), q(widget) {}

  gauge::Gaugelet& bar() const { return control().As<gauge::Gaugelet>(); }

  void Notify(std::string_view name) override {
    if (name == "Max") emit q.maximumChanged(bar().Max());
    else if (name == "Min") emit q.minimumChanged(bar().Min());
    else if (name == "Value") emit q.valueChanged(bar().Value());
    if (QAccessible::isActive()) {
      QAccessibleValueChangeEvent event(&q, bar().Value());
      QAccessible::updateAccessibility(&event);
    }
  }
  void Event(std::int32_t, host::ByRefArgs) override {}  // the bar raises none

  GaugeletWidget& q;
};

GaugeletWidget::GaugeletWidget(QWidget* parent) : GaugeletWidget(Host::defaultHost(), parent) {}

GaugeletWidget::GaugeletWidget(Host& host, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, host)) {}

GaugeletWidget::~GaugeletWidget() = default;

int GaugeletWidget::maximum() const { return d->bar().Max(); }
int GaugeletWidget::minimum() const { return d->bar().Min(); }
int GaugeletWidget::value() const { return d->bar().Value(); }

QString GaugeletWidget::text() const {
  return d->Get("text", [this] { return QString::fromStdU16String(d->control().LabelNamed("Label1").Caption()); },
                QString());
}

void GaugeletWidget::setMaximum(int maximum) { d->Set("setMaximum", [&] { d->bar().Max(maximum); }); }
void GaugeletWidget::setMinimum(int minimum) { d->Set("setMinimum", [&] { d->bar().Min(minimum); }); }
void GaugeletWidget::setValue(int value) { d->Set("setValue", [&] { d->bar().Value(value); }); }

QByteArray GaugeletWidget::saveState() const { return d->Save(); }

bool GaugeletWidget::restoreState(const QByteArray& state, QString* error) { return d->Restore(state, error, {}); }

QSize GaugeletWidget::sizeHint() const { return d->control().sizeHint(); }
QSize GaugeletWidget::minimumSizeHint() const { return kSmallest; }

void GaugeletWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  d->control().setGeometry(rect());
}

}  // namespace desklets
