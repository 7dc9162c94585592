/*
 * Helpers of QtSite for extents and the trace: twips per pixel from a fixed figure or the screen,
 * and the text shown for arguments and container events.
 */
#include "host/qtgui/qt_site.h"

namespace host::qtgui {

using platform::Variant;

namespace {
constexpr double kTwipsPerInch = 1440;
}  // namespace

double TwipsPerPixel(const std::optional<double>& fixed, const QScreen* screen) {
  if (fixed) return *fixed;
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  // A DPI of 0 or less also falls back to 96, giving 15 instead of a division by zero.
  return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

QString Shown(const Variant& v) {
  // Strings are quoted without escaping, so a quote inside one shows as it is.
  if (v.type() == platform::VarType::String) return "\"" + QString::fromStdU16String(v.AsString()) + "\"";
  try {
    return QString::fromStdU16String(platform::ToString(v));
  } catch (const platform::RuntimeError&) {
    // A value that ToString refuses is shown as its type name in angle brackets.
    return QString("<%1>").arg(platform::TypeName(v.type()));
  }
}

QString Arguments(ByRefArgs args) {
  QStringList shown;
  for (const Variant* a : args) shown << Shown(*a);
  return "(" + shown.join(", ") + ")";
}

QString Recorded(ContainerEvent event, float width, float height) {
  QString line = Q(NameOf(event));
  // Only Resize carries the extent, in twips.
  if (event == ContainerEvent::Resize) line += QString(" %1 x %2").arg(width).arg(height);
  return line;
}

}  // namespace host::qtgui
