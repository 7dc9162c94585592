// The reference host's focus model: one holder at a time, a constituent, the control itself, or
// something outside the control.
#pragma once

#include <string_view>

namespace host::memory {

class ControlInstance;

// ControlInstance::focus names the holder: a constituent's name, kControlItself, or "" when the
// focus is outside the control.
inline constexpr std::string_view kControlItself = "UserControl";

// Moves the focus. The previous holder, when it is a constituent, gets its LostFocus; the control
// gets GotFocus when the focus arrives at the control itself from outside. Moving the focus to
// where it already is does nothing. Errors of the control's handlers reach the caller.
void MoveFocus(ControlInstance& instance, std::string_view to);

// The focus arrives from outside (the user tabs in, the form activates the control): it goes to
// the visible constituent that takes the focus (a text box, a date picker) first in tab order, or, when there is none,
// to the control itself. Nothing happens when the focus is already inside.
void EnterControl(ControlInstance& instance);

}  // namespace host::memory
