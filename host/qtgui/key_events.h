// Qt's key events as the controls' key events carry them (host/keys.h).
#pragma once

#include <QKeyEvent>

#include <cstdint>
#include <functional>
#include <optional>

#include "host/stock_constituents.h"
#include "platform/error.h"

namespace host::qtgui {

// The key code of the event's key; 0 for a key that has none.
std::int16_t KeyCodeOf(const QKeyEvent& e);
// The Shift argument of the modifiers held.
std::int16_t ShiftOf(Qt::KeyboardModifiers m);

// A key pressed in a Qt editor, in the typing sequence of the shared text box: KeyDown, then
// KeyPress with the event's one character, which the handlers may change; a handler's error goes
// to `report` and drops the key. Gives the character the handlers left when it is not the one
// typed (0 for none), for the editor to act on (KeyEffectOf); nothing when the editor takes the
// event as it is, with its cursor and selection.
std::optional<char16_t> PressKey(TextBoxConstituent& box, const QKeyEvent& e,
                                 const std::function<void(const platform::RuntimeError&)>& report);
// A key released in a Qt editor: KeyUp, but for a repeat or a key with no code.
void ReleaseKey(TextBoxConstituent& box, const QKeyEvent& e);

}  // namespace host::qtgui
