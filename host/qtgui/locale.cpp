#include "host/qtgui/locale.h"

#include "platform/date.h"

namespace host::qtgui {

std::u16string DatePatternFrom(const QString& qtFormat) {
  // Runs of one letter are fields; quoted text and everything else are literals. A weekday
  // name ("ddd", "dddd") and its following separators are dropped.
  std::u16string out;
  bool skippingAfterWeekday = false;
  for (qsizetype i = 0; i < qtFormat.size();) {
    const QChar c = qtFormat[i];
    qsizetype run = 1;
    while (i + run < qtFormat.size() && qtFormat[i + run] == c) ++run;
    if (c == u'\'') {
      const qsizetype end = qtFormat.indexOf(u'\'', i + 1);
      const qsizetype stop = end < 0 ? qtFormat.size() : end + 1;
      if (!skippingAfterWeekday) out += qtFormat.mid(i + 1, stop - i - 2).toStdU16String();
      i = stop;
      continue;
    }
    if (c == u'y') {
      out += u"yyyy";
      skippingAfterWeekday = false;
    } else if (c == u'M') {
      // A month name reads badly as a number between spaces ("13 12 2026"): use the default.
      if (run > 2) return platform::Locale::Default().shortDatePattern;
      out += run == 1 ? u"M" : u"MM";
      skippingAfterWeekday = false;
    } else if (c == u'd' && run >= 3) {
      skippingAfterWeekday = true;
    } else if (c == u'd') {
      out += run == 1 ? u"d" : u"dd";
      skippingAfterWeekday = false;
    } else if (!skippingAfterWeekday) {
      out += QString(run, c).toStdU16String();
    }
    i += run;
  }
  while (!out.empty() && (out.back() == u' ' || out.back() == u',')) out.pop_back();
  return platform::IsDatePattern(out) && out.find(u"yyyy") != std::u16string::npos &&
                 out.find(u'M') != std::u16string::npos && out.find(u'd') != std::u16string::npos
             ? out
             : platform::Locale::Default().shortDatePattern;
}

platform::Locale LocaleFrom(const QLocale& locale) {
  platform::Locale out;
  const QString point = locale.decimalPoint();
  if (point.size() == 1) out.decimalSeparator = point[0].unicode();
  out.shortDatePattern = DatePatternFrom(locale.dateFormat(QLocale::ShortFormat));
  return out;
}

}  // namespace host::qtgui
