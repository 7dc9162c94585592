#include <QFontMetrics>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "gauge/gaugelet.h"
#include "host/qtgui/colours.h"
#include "host/stock_constituents.h"
#include "widgets/holder.h"

namespace desklets {

namespace {
// Smaller than this the percentage no longer fits.
constexpr QSize kSmallest(60, 20);

// Why a saved value is not one a bar can hold: not a whole 32-bit number, or out of its range.
QString NotAWholeNumber(const platform::Variant& v, std::int32_t& out) {
  using platform::VarType;
  switch (v.type()) {
    case VarType::Integer: out = v.AsInteger(); return {};
    case VarType::Long: out = v.AsLong(); return {};
    case VarType::Single:
    case VarType::Double: {
      const double x = v.type() == VarType::Single ? v.AsSingle() : v.AsDouble();
      if (!(x >= INT32_MIN && x <= INT32_MAX) || x != std::trunc(x)) return "is not a whole 32-bit number";
      out = static_cast<std::int32_t>(x);
      return {};
    }
    default: return QString("is a %1, not a whole number").arg(platform::TypeName(v.type()));
  }
}
}  // namespace

class DESKLETS_NO_EXPORT GaugeletWidget::Private : public ControlHolder {
 public:
  Private(GaugeletWidget& widget, Host& host)
      : ControlHolder(host, widget, "Gaugelet", [] { return std::make_shared<gauge::Gaugelet>(); }), q(widget) {}

  gauge::Gaugelet& bar() const { return control().As<gauge::Gaugelet>(); }

  // The property signals come from Watch(); assistive technology hears of changes from the host.
  void Notify(std::string_view) override {}
  void Event(std::int32_t, host::ByRefArgs) override {}  // the bar raises none

  // A bar reaches only states whose values are whole numbers no less than the least the lets reach.
  QString Refuses(const host::SavedControl& saved) const override {
    const struct Key {
      std::string_view name;
      std::int32_t lowest;
    } keys[] = {
        {gauge::kKeyMax, gauge::kLeastMax}, {gauge::kKeyMin, gauge::kLeastMin}, {gauge::kKeyValue, gauge::kLeastValue}};
    for (const Key& key : keys) {
      const QString name = QString::fromUtf8(key.name.data(), static_cast<qsizetype>(key.name.size()));
      for (const auto& entry : saved.entries) {
        if (entry.key != key.name) continue;
        std::int32_t value = 0;
        if (const QString why = NotAWholeNumber(entry.value, value); !why.isEmpty())
          return QString("the saved %1 %2").arg(name, why);
        if (value < key.lowest)
          return QString("the saved %1 is %2; no bar holds one below %3").arg(name).arg(value).arg(key.lowest);
      }
    }
    return {};
  }

  GaugeletWidget& q;
};

GaugeletWidget::GaugeletWidget(QWidget* parent) : GaugeletWidget(Host::defaultHost(), parent) {}

GaugeletWidget::GaugeletWidget(Host& host, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(*this, host)) {
  d->Watch();
}

GaugeletWidget::~GaugeletWidget() = default;

int GaugeletWidget::maximum() const { return d->bar().Max(); }
int GaugeletWidget::minimum() const { return d->bar().Min(); }
int GaugeletWidget::value() const { return d->bar().Value(); }

QString GaugeletWidget::text() const {
  return d->Get(
      "text", [this] { return QString::fromStdU16String(d->bar().Text()); }, QString());
}

void GaugeletWidget::setMaximum(int maximum) {
  d->Set("setMaximum", [&] { d->bar().Max(maximum); });
}
void GaugeletWidget::setMinimum(int minimum) {
  d->Set("setMinimum", [&] { d->bar().Min(minimum); });
}
void GaugeletWidget::setValue(int value) {
  d->Set("setValue", [&] { d->bar().Value(value); });
}

void GaugeletWidget::setRange(int minimum, int maximum) {
  d->Set("setRange", [&] {
    if (!gauge::IsRange(minimum, maximum)) {
      d->control().MsgBox(gauge::kInvalidValue, host::kMsgBoxOkOnly);
      return;
    }
    // The order in which both sets are accepted.
    const QPointer<GaugeletWidget> alive(this);
    const bool minimumFirst = gauge::AcceptsMin(minimum, d->bar().Max());
    if (minimumFirst) d->bar().Min(minimum);
    else d->bar().Max(maximum);
    if (!alive) return;  // deleted by a DoEvents handler
    if (minimumFirst) d->bar().Max(maximum);
    else d->bar().Min(minimum);
  });
}

QByteArray GaugeletWidget::saveState() const { return d->Save(); }

bool GaugeletWidget::restoreState(const QByteArray& state, QString* error) { return d->Restore(state, error); }

// As QProgressBar's: seven lines of the percentage's font wide, one line and a margin high.
QSize GaugeletWidget::sizeHint() const {
  // The percentage's font as the label draws it, whether the bar draws the label or a QLabel does.
  auto& label = d->control().Named<host::LabelConstituent>(gauge::kTextLabelName);
  const QFontMetrics metrics(host::qtgui::FontFrom(label.font).resolve(d->control().font()));
  const int line = std::max(9, metrics.height());
  return {line * 7 + 6, metrics.height() + 8};
}
QSize GaugeletWidget::minimumSizeHint() const { return kSmallest; }

void GaugeletWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) d->control().update();
}

void GaugeletWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  d->control().setGeometry(rect());
}

}  // namespace desklets
