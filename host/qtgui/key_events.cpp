/*
 * Translates Qt key events into the key codes and Shift masks of host/keys.h, and drives the
 * shared text box's KeyDown, KeyPress and KeyUp from them. KeyCodeOf tries letters and digits
 * first, then F1 to F24, then the table of other keys. ShiftOf folds the modifiers into a mask.
 * PressKey and ReleaseKey are what an editor calls, and PressKey passes a handler's error to its
 * report callback instead of letting it escape.
 */
#include "host/qtgui/key_events.h"

#include <array>

#include "host/keys.h"

namespace host::qtgui {

namespace {

// Qt's keys that are not letters, digits or function keys, and their key codes.
struct KeyCode {
  int qtKey;
  std::int16_t code;
};
// Return and Enter both give kKeyReturn, and Alt gives kKeyMenu. A key not listed here, and not a
// letter, digit or function key, gets code 0.
constexpr std::array<KeyCode, 26> kKeyCodes = {{
    {Qt::Key_Backspace, kKeyBack},    {Qt::Key_Tab, kKeyTab},       {Qt::Key_Return, kKeyReturn},
    {Qt::Key_Enter, kKeyReturn},      {Qt::Key_Shift, kKeyShift},   {Qt::Key_Control, kKeyControl},
    {Qt::Key_Alt, kKeyMenu},          {Qt::Key_Pause, kKeyPause},   {Qt::Key_CapsLock, kKeyCapital},
    {Qt::Key_Escape, kKeyEscape},     {Qt::Key_Space, kKeySpace},   {Qt::Key_PageUp, kKeyPageUp},
    {Qt::Key_PageDown, kKeyPageDown}, {Qt::Key_End, kKeyEnd},       {Qt::Key_Home, kKeyHome},
    {Qt::Key_Left, kKeyLeft},         {Qt::Key_Up, kKeyUp},         {Qt::Key_Right, kKeyRight},
    {Qt::Key_Down, kKeyDown},         {Qt::Key_Insert, kKeyInsert}, {Qt::Key_Delete, kKeyDelete},
    {Qt::Key_Minus, kKeyMinus},       {Qt::Key_Comma, kKeyComma},   {Qt::Key_Period, kKeyPeriod},
    {Qt::Key_Slash, kKeySlash},       {Qt::Key_Equal, kKeyEqual},
}};

}  // namespace

std::int16_t KeyCodeOf(const QKeyEvent& e) {
  const int key = e.key();
  // Qt's values for A to Z and 0 to 9 are their ASCII codes, and they are returned unchanged as
  // the key codes.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::int16_t>(key);
  // Function keys are counted from kKeyF1, so Qt::Key_F3 gives kKeyF1 + 2.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<std::int16_t>(kKeyF1 + (key - Qt::Key_F1));
  for (const auto& k : kKeyCodes)
    if (k.qtKey == key) return k.code;
  return 0;
}

std::int16_t ShiftOf(Qt::KeyboardModifiers m) {
  std::int16_t shift = 0;
  if (m & Qt::ShiftModifier) shift |= kShiftMask;
  if (m & Qt::ControlModifier) shift |= kCtrlMask;
  if (m & Qt::AltModifier) shift |= kAltMask;
  return shift;
}

std::optional<char16_t> PressKey(TextBoxConstituent& box, const QKeyEvent& e,
                                 const std::function<void(const platform::RuntimeError&)>& report) {
  // KeyDown runs for any key with a code, even when the key types no character.
  if (const std::int16_t code = KeyCodeOf(e); code != 0) box.KeyDown(code, ShiftOf(e.modifiers()));
  const QString text = e.text();
  // A key that types nothing, or more than one UTF-16 unit (a surrogate pair or a composed
  // string), skips KeyPress and leaves the event to the editor.
  if (text.size() != 1) return std::nullopt;
  const char16_t typed = text[0].unicode();
  char16_t left = 0;
  try {
    left = box.KeyPress(typed);
  } catch (const platform::RuntimeError& error) {
    // left stays 0, so a handler's error drops the key and 0 is returned for the editor to act on.
    report(error);
  }
  // When the handlers left the character unchanged, the editor handles the event itself.
  if (left == typed) return std::nullopt;
  return left;
}

void ReleaseKey(TextBoxConstituent& box, const QKeyEvent& e) {
  const std::int16_t code = KeyCodeOf(e);
  // Auto-repeat releases are skipped, so a held key gets its KeyUp only at the real release.
  if (e.isAutoRepeat() || code == 0) return;
  box.KeyUp(code, ShiftOf(e.modifiers()));
}

}  // namespace host::qtgui
