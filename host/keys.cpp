#include "host/keys.h"

#include "platform/convert.h"
#include "platform/error.h"

namespace host {

std::int16_t KeyCodeOf(char16_t c) {
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return static_cast<std::int16_t>(c);
}

std::int16_t KeyArgument(const platform::Variant& v) {
  const std::int32_t k = platform::ToLong(v);
  if (k < -32768 || k > 32767) platform::Raise(platform::kOverflow, "Key argument out of range");
  return static_cast<std::int16_t>(k);
}

KeyEffect KeyEffectOf(char16_t keyAscii, bool locked) {
  if (locked || keyAscii == 0) return KeyEffect::None;
  if (keyAscii == kBackspace) return KeyEffect::Backspace;
  return keyAscii >= kFirstPrintable ? KeyEffect::Insert : KeyEffect::None;
}

}  // namespace host
