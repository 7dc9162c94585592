/*
 * Checks saved bar states and applies range and whole-state sets to a Gaugelet in an order its
 * lets accept. RefusedBarState runs at restore time over the saved max, min and value entries.
 * ApplyBarRange and ApplyBarState run inside the face's Set. They check the whole request first,
 * show one message box and change nothing on refusal, and otherwise apply the ends and then the
 * value. A QPointer on the face stops the work when a let's DoEvents deletes it.
 */
#include "widgets/core/gaugelet_face.h"

#include <QFontMetrics>
#include <QPointer>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/classinfo.h"

namespace desklets::faces {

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
      // NaN fails both comparisons and is caught by the negation; 2.5 fails the truncation test,
      // while 3.0 passes and becomes 3.
      if (!(x >= INT32_MIN && x <= INT32_MAX) || x != std::trunc(x)) return "is not a whole 32-bit number";
      out = static_cast<std::int32_t>(x);
      return {};
    }
    // Strings, dates and any other variant type are refused, with the type named in the reason.
    default: return QString("is a %1, not a whole number").arg(platform::TypeName(v.type()));
  }
}
}  // namespace

QString RefusedBarState(const host::SavedControl& saved) {
  const struct Key {
    std::string_view name;
    std::int32_t lowest;
  } keys[] = {
      {gauge::kKeyMax, gauge::kLeastMax}, {gauge::kKeyMin, gauge::kLeastMin}, {gauge::kKeyValue, gauge::kLeastValue}};
  for (const Key& key : keys) {
    const QString name = QString::fromUtf8(key.name.data(), static_cast<qsizetype>(key.name.size()));
    // Every entry with the key is checked, so with duplicate entries each must pass, and the first
    // failure is the one reported.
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

QSize BarSize(const QFont& font) {
  const QFontMetrics metrics(font);
  // With a font height of 13 the width is 97 and the height 21; tiny fonts still get a width of at
  // least 69.
  const int line = std::max(9, metrics.height());
  return {line * 7 + 6, metrics.height() + 8};
}

void ApplyBarRange(host::qtgui::FaceHolder& holder, gauge::Gaugelet& bar, int minimum, int maximum) {
  if (!gauge::IsRange(minimum, maximum)) {
    holder.site().MsgBox(gauge::kInvalidValue, host::kMsgBoxOkOnly);
    return;
  }
  const QPointer<QObject> alive(&holder.face());
  // For a bar at 0..100 asked for 200..300, a minimum of 200 is not accepted against the maximum
  // of 100, so the maximum goes to 300 first and the minimum follows.
  const bool minimumFirst = gauge::AcceptsMin(minimum, bar.Max());
  const auto setMin = [&] {
    if (minimum != bar.Min()) bar.Min(minimum);
  };
  const auto setMax = [&] {
    if (maximum != bar.Max()) bar.Max(maximum);
  };
  if (minimumFirst) setMin();
  else setMax();
  // The face's lets may run DoEvents, so the holder and bar may be gone by now.
  if (!alive) return;  // deleted by a DoEvents handler
  if (minimumFirst) setMax();
  else setMin();
}

void ApplyBarState(host::qtgui::FaceHolder& holder, gauge::Gaugelet& bar, std::optional<int> minimum,
                   std::optional<int> maximum, std::optional<int> value) {
  // An end not given takes the bar's current one, so each rule is checked against the state as it
  // will be after the set.
  const int max = maximum.value_or(bar.Max()), min = minimum.value_or(bar.Min());
  const bool allowed = (!maximum || gauge::AcceptsMax(max)) && (!minimum || gauge::AcceptsMin(min, max)) &&
                       (!value || gauge::AcceptsValue(*value, min, max));
  if (!allowed) {
    holder.site().MsgBox(gauge::kInvalidValue, host::kMsgBoxOkOnly);
    return;
  }
  const QPointer<QObject> alive(&holder.face());
  // Each end alone is accepted as it is: the minimum below the maximum it keeps, any maximum.
  if (minimum && maximum) ApplyBarRange(holder, bar, min, max);
  else if (minimum && min != bar.Min()) bar.Min(min);
  else if (maximum && max != bar.Max()) bar.Max(max);
  // The value is applied last, after the ends, because whether it is accepted depends on the
  // range.
  if (alive && value && *value != bar.Value()) bar.Value(*value);
}

}  // namespace desklets::faces
