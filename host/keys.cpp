/*
 * Maps typed characters to key codes, narrows key arguments to 16 bits, and decides what a typed
 * character does to locked or unlocked text.
 */
#include "host/keys.h"

#include "platform/convert.h"
#include "platform/error.h"

namespace host {

namespace {

// Typed characters whose key is not their own code, and the key's code.
struct CharacterKey {
  char16_t character;
  std::int16_t code;
};
constexpr CharacterKey kCharacterKeys[] = {
    {u'-', kKeyMinus}, {u',', kKeyComma}, {u'.', kKeyPeriod}, {u'/', kKeySlash}, {u'=', kKeyEqual},
};

}  // namespace

std::int16_t KeyCodeOf(char16_t c) {
  // Lowercase letters share their capital's code, so 'a' gives 65.
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return static_cast<std::int16_t>(c);
  if (c == kBackspace || c == u'\t' || c == u'\r' || c == u'\x1b' || c == u' ') return static_cast<std::int16_t>(c);
  for (const auto& k : kCharacterKeys)
    if (k.character == c) return k.code;
  // A character with no key code gives 0.
  return 0;
}

std::int16_t KeyArgument(const platform::Variant& v) {
  const std::int32_t k = platform::ToLong(v);
  // For example, 40000 raises kOverflow instead of wrapping.
  if (k < -32768 || k > 32767) platform::Raise(platform::kOverflow, "Key argument out of range");
  return static_cast<std::int16_t>(k);
}

KeyEffect KeyEffectOf(char16_t keyAscii, bool locked) {
  if (locked || keyAscii == 0) return KeyEffect::None;
  if (keyAscii == kBackspace) return KeyEffect::Backspace;
  // Characters below kFirstPrintable other than backspace have no effect.
  return keyAscii >= kFirstPrintable ? KeyEffect::Insert : KeyEffect::None;
}

}  // namespace host
