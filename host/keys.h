// Keys as the controls' key events carry them: key codes, the Shift argument's bits, and what a
// text box does with the character its KeyPress handlers left. Every host maps its toolkit's keys
// to these.
#pragma once

#include <cstdint>

#include "platform/variant.h"

namespace host {

// Bits of the Shift argument of KeyDown and KeyUp.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// Key codes of the keys that are not letters or digits; a letter's or a digit's code is its
// upper-case character. F1 to F24 are kKeyF1 onwards.
inline constexpr std::int16_t kKeyBack = 8;
inline constexpr std::int16_t kKeyTab = 9;
inline constexpr std::int16_t kKeyReturn = 13;
inline constexpr std::int16_t kKeyShift = 16;
inline constexpr std::int16_t kKeyControl = 17;
inline constexpr std::int16_t kKeyMenu = 18;  // Alt
inline constexpr std::int16_t kKeyPause = 19;
inline constexpr std::int16_t kKeyCapital = 20;  // Caps Lock
inline constexpr std::int16_t kKeyEscape = 27;
inline constexpr std::int16_t kKeySpace = 32;
inline constexpr std::int16_t kKeyPageUp = 33;
inline constexpr std::int16_t kKeyPageDown = 34;
inline constexpr std::int16_t kKeyEnd = 35;
inline constexpr std::int16_t kKeyHome = 36;
inline constexpr std::int16_t kKeyLeft = 37;
inline constexpr std::int16_t kKeyUp = 38;
inline constexpr std::int16_t kKeyRight = 39;
inline constexpr std::int16_t kKeyDown = 40;
inline constexpr std::int16_t kKeyInsert = 45;
inline constexpr std::int16_t kKeyDelete = 46;
inline constexpr std::int16_t kKeyF1 = 112;
inline constexpr std::int16_t kKeyEqual = 187;
inline constexpr std::int16_t kKeyComma = 188;
inline constexpr std::int16_t kKeyMinus = 189;
inline constexpr std::int16_t kKeyPeriod = 190;
inline constexpr std::int16_t kKeySlash = 191;

// KeyAscii values a text box treats specially.
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kFirstPrintable = 32;

// The key code of a typed character: a letter's is its upper case, a digit's, a space's and a
// control key's (backspace, tab, return, escape) its own code, and "-", ",", ".", "/" and "="
// their keys'. Any other character (typed with Shift, or from an input method) has no key of its
// own here: 0, and it raises no KeyDown or KeyUp.
std::int16_t KeyCodeOf(char16_t character);

// A 16-bit key argument as a handler left it; it may have stored another numeric type. 6 when
// it does not fit, 13 when it is not a number.
std::int16_t KeyArgument(const platform::Variant& v);

// What a text box does with the KeyAscii its handlers left: 0 and other control characters do
// nothing, a backspace deletes, the rest is typed in. A locked box does nothing.
enum class KeyEffect : std::uint8_t { None, Backspace, Insert };
KeyEffect KeyEffectOf(char16_t keyAscii, bool locked);

}  // namespace host
