// The host locale of a Qt locale, for every host on Qt.
#pragma once

#include <QLocale>
#include <QString>

#include <string>

#include "platform/locale.h"

namespace host::qtgui {

// The platform locale of a Qt locale: its decimal point, and its short-date format in our pattern
// letters (two-digit years widen to four; month names, or a format we cannot express, fall back
// to "yyyy-MM-dd").
platform::Locale LocaleFrom(const QLocale& locale);
// The same mapping for one Qt date format; exposed for its tests.
std::u16string DatePatternFrom(const QString& qtFormat);

}  // namespace host::qtgui
