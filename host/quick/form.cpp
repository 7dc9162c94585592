/*
 * Builds a host that keeps the locale of another, then silences it.
 */
#include "host/quick/form.h"

#include "host/quick/message_box.h"

namespace host::quick {

QuickHost SilentHost(const QuickHost& like) {
  QuickHost silent(like.locale);
  silent.Silence(like);
  return silent;
}

}  // namespace host::quick
