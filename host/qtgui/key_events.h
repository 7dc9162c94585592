// Qt's key events as the controls' key events carry them (host/keys.h).
#pragma once

#include <QKeyEvent>

#include <cstdint>

namespace host::qtgui {

// The key code of the event's key; 0 for a key that has none.
std::int16_t KeyCodeOf(const QKeyEvent& e);
// The Shift argument of the modifiers held.
std::int16_t ShiftOf(Qt::KeyboardModifiers m);

}  // namespace host::qtgui
