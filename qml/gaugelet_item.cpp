#include "qml/gaugelet_item.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "gauge/gaugelet.h"
#include "qml/holder.h"

namespace desklets::quick {

namespace {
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

class GaugeletItem::Private : public ItemHolder {
 public:
  explicit Private(GaugeletItem& item)
      : ItemHolder(item, "Gaugelet", [] { return std::make_shared<gauge::Gaugelet>(); }) {}

  gauge::Gaugelet& bar() const { return control().As<gauge::Gaugelet>(); }

  void Event(std::int32_t, host::ByRefArgs) override {}  // the bar raises none

  // A bar reaches only states with Max >= 1, Min >= 0 and Value >= 0, each a whole number.
  QString Refuses(const host::SavedControl& saved) const override {
    const struct Key {
      std::string_view name;
      std::int32_t lowest;
    } keys[] = {{gauge::kKeyMax, 1}, {gauge::kKeyMin, 0}, {gauge::kKeyValue, 0}};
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

QString GaugeletItem::text() const {
  return d->Get(
      "text", [this] { return QString::fromStdU16String(d->bar().Text()); }, QString());
}

void GaugeletItem::setMaximum(int maximum) {
  d->Set("setMaximum", [&] { d->bar().Max(maximum); });
}
void GaugeletItem::setMinimum(int minimum) {
  d->Set("setMinimum", [&] { d->bar().Min(minimum); });
}
void GaugeletItem::setValue(int value) {
  d->Set("setValue", [&] { d->bar().Value(value); });
}

void GaugeletItem::setRange(int minimum, int maximum) {
  d->Set("setRange", [&] {
    if (!(maximum > 0 && 0 <= minimum && minimum < maximum)) {
      d->control().MsgBox(gauge::kInvalidValue, host::kMsgBoxOkOnly);
      return;
    }
    // The minimum first while it lies below the present maximum, else the maximum first: both
    // sets are then accepted.
    const QPointer<GaugeletItem> alive(this);
    const bool minimumFirst = minimum < d->bar().Max();
    if (minimumFirst) d->bar().Min(minimum);
    else d->bar().Max(maximum);
    if (!alive) return;
    if (minimumFirst) d->bar().Max(maximum);
    else d->bar().Min(minimum);
  });
}

QString GaugeletItem::saveState() const { return d->Save(); }
bool GaugeletItem::restoreState(const QString& state) { return d->Restore(state); }

void GaugeletItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  d->Fit();
}

}  // namespace desklets::quick
