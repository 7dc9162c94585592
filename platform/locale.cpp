/*
 * Default returns one shared Locale holding the member defaults, built on first call.
 */
#include "platform/locale.h"

namespace platform {

const Locale& Locale::Default() {
  static const Locale kDefault;
  return kDefault;
}

}  // namespace platform
