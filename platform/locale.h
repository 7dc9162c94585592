// The host locale: what number and date texts look like.
#pragma once

#include <string>

namespace platform {

struct Locale {
  char16_t decimalSeparator = u'.';
  // Short-date pattern made of yyyy, MM, M, dd, d and literal separators.
  std::u16string shortDatePattern = u"yyyy-MM-dd";

  static const Locale& Default();
};

}  // namespace platform
