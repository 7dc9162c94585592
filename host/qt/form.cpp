/*
 * Builds the silent scratch host: made in the C locale, then silenced after `like`.
 */
#include "host/qt/form.h"

namespace host::qt {

QtHost SilentHost(const QtHost& like) {
  QtHost silent(QLocale::c());
  silent.Silence(like);
  return silent;
}

}  // namespace host::qt
