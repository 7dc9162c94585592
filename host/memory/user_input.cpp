/*
 * Simulates a user acting on one placed control. Each action first checks that a user could do it,
 * then logs a "User: ..." Host entry, then fires the events or changes the state the action
 * causes. Typing and date picking act on whatever holds the focus, so a test moves the focus into
 * the control first, and focus changes go through focus.h.
 */
#include "host/memory/user_input.h"

#include "host/keys.h"
#include "host/memory/control_instance.h"
#include "host/memory/focus.h"
#include "platform/convert.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"

namespace host::memory {

using platform::Variant;

namespace {
void Require(bool ok, const std::string& why) {
  // An action no user could perform raises an invalid-call error carrying the reason instead of
  // doing nothing.
  if (!ok) platform::Raise(platform::kInvalidCall, why);
}
}  // namespace

void User::Say(const std::string& what) { where_.host().log.Add(Action::Host, "User: " + what); }

MemoryTextBox& User::FocusedTextBox() {
  // The control itself and an outside holder are not constituents, so they fail the check without
  // a name lookup.
  auto* box = where_.focus.empty() || where_.focus == kControlItself
                  ? nullptr
                  : dynamic_cast<MemoryTextBox*>(&where_.constituent(where_.focus));
  Require(box != nullptr, "No text box has the focus");
  return *box;
}

MemoryDatePicker& User::FocusedPicker() {
  auto* picker = where_.focus.empty() || where_.focus == kControlItself
                     ? nullptr
                     : dynamic_cast<MemoryDatePicker*>(&where_.constituent(where_.focus));
  Require(picker != nullptr, "No date picker has the focus");
  return *picker;
}

void User::Click(std::string_view constituent) {
  // Checked before logging, so a refused click leaves no User entry.
  Require(where_.constituent(constituent).visible, "A hidden control cannot be clicked");
  Say("click " + std::string(constituent));
  where_.Fire(constituent, event::kClick);
}

void User::DoubleClick(std::string_view constituent) {
  Require(where_.constituent(constituent).visible, "A hidden control cannot be clicked");
  Say("double-click " + std::string(constituent));
  where_.Fire(constituent, event::kDblClick);
}

void User::Type(char16_t character, std::int16_t shift) {
  MemoryTextBox& box = FocusedTextBox();
  Say("type " + Quote(std::u16string(1, character)));
  // The focused box raises the key events and applies the character. A focus that is not a text
  // box has already raised above, before logging.
  box.Type(character, shift);
}

void User::Type(std::u16string_view text) {
  // Each character is a separate keystroke with the default Shift argument, and gets its own User
  // entry.
  for (char16_t c : text) Type(c);
}

void User::Enter() {
  Say("enter the control");
  EnterControl(where_);
}

void User::Leave() {
  Say("leave the control");
  MoveFocus(where_, "");
}

void User::PickDate(int year, int month, int day) {
  MemoryDatePicker& picker = FocusedPicker();
  // An impossible day raises before anything is logged. The log and the new Value show the date
  // after Accept, not necessarily the one asked for.
  Require(platform::IsValidDate(year, month, day), "No such day in the calendar");
  const double chosen = picker.Accept(Variant::Date(platform::DateSerial(year, month, day)));
  const std::string name = picker.name();
  Say("pick " + Describe(Variant::Date(chosen)));
  // DropDown, then the new value, then CloseUp: a calendar opened, a day chosen, and the calendar
  // closed.
  where_.Fire(name, event::kDropDown);
  picker.UserSets(chosen);
  where_.Fire(name, event::kCloseUp);
}

void User::CloseCalendar() {
  const std::string name = FocusedPicker().name();
  Say("open and close the calendar");
  // The calendar opens and closes with no choice made, so Value is unchanged.
  where_.Fire(name, event::kDropDown);
  where_.Fire(name, event::kCloseUp);
}

void User::TypeDate(std::u16string_view text) {
  MemoryDatePicker& picker = FocusedPicker();
  // Converted before logging, so if Accept raises on the text there is no User entry.
  const double typed = picker.Accept(Variant::String(std::u16string(text)));
  Say("type date " + Quote(text));
  // Unlike PickDate, no DropDown or CloseUp fires.
  picker.UserSets(typed);
}

}  // namespace host::memory
