// Simulated user input on the reference host: each action fires the constituent events a real
// toolkit would, in its order, and is logged as a Host entry ("User: click Lb"). Errors of the
// control's handlers reach the caller, who stands for the host. An action the user could not do
// (clicking a hidden constituent, typing with the focus elsewhere) is error 5 and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "host/memory/constituents.h"

namespace host::memory {

class ControlInstance;

// Bits of the Shift argument of the key events (host/keys.h).
using host::kAltMask;
using host::kCtrlMask;
using host::kShiftMask;

class User {
 public:
  explicit User(ControlInstance& where) : where_(where) {}

  // Click / DblClick on a visible constituent. A label takes no focus, so the focus stays.
  void Click(std::string_view constituent);
  void DoubleClick(std::string_view constituent);

  // One character key into the focused text box: KeyDown, KeyPress(KeyAscii), then the text box
  // acts on the KeyAscii the handlers left (host::KeyEffectOf: a backspace deletes the last
  // character, a printable one is appended), Change when
  // the text changed, KeyUp(KeyCode, Shift). KeyCode is the key's: letters in upper case.
  void Type(char16_t character, std::int16_t shift = 0);
  void Type(std::u16string_view text);

  // The focus arrives at the control from outside, or leaves it.
  void Enter();
  void Leave();

  // In the focused date picker: open the calendar, choose a day (Change when it differs), close
  // it (CloseUp). 380 for a day outside the picker's range.
  void PickDate(int year, int month, int day);
  // Open the calendar and close it again without a choice: DropDown, CloseUp.
  void CloseCalendar();
  // Type a date into the focused picker's field, without the calendar: Change when it differs.
  void TypeDate(std::u16string_view text);

 private:
  MemoryTextBox& FocusedTextBox();
  MemoryDatePicker& FocusedPicker();
  void Say(const std::string& what);

  ControlInstance& where_;
};

}  // namespace host::memory
