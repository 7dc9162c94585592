/*
 * Implements the stock label, text box and line constituents. Each ApplySetting takes the
 * design-time settings it knows by name and passes the rest to Constituent::ApplySetting. Each
 * property or method reports itself through Use before it reads or changes a field. Setters that
 * change what is drawn end in ShowLook or ShowText, hooks that a deriving host overrides, while
 * size and position go through SetCoordinate and MoveTo. The text box also raises KeyDown,
 * KeyPress, Change and KeyUp through its site, and Type plays that whole sequence for one key
 * against the fields as the handlers leave them.
 */
#include "host/stock_constituents.h"

#include <vector>

#include "host/keys.h"
#include "host/site.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host {

using platform::Variant;

// A design-time Font setting must hold a StdFont; when the cast finds none, kTypeMismatch is
// raised. The description is returned by value, so a later change to a constituent's font field
// does not reach the object.
FontDesc FontOf(const Variant& v) {
  auto font = std::dynamic_pointer_cast<StdFont>(v.AsObject());
  if (!font) platform::Raise(platform::kTypeMismatch, "A font setting needs a font object");
  return font->desc();
}

namespace {
// Any nonzero value counts as true, so both the -1 that locked keeps and a 1 are reported as a
// boolean true.
Variant Flag(std::int16_t value) { return Variant::Boolean(value != 0); }

// The arguments of a Move as given: those before the first omitted one.
std::vector<Variant> MoveArguments(std::initializer_list<std::optional<float>> values) {
  std::vector<Variant> out;
  for (const auto& v : values) {
    // Stops at the first missing value rather than skipping it: Move(10, nullopt, 30) yields {10},
    // not {10, 30}.
    if (!v) break;
    out.push_back(Variant::Single(*v));
  }
  return out;
}
}  // namespace

// ---- LabelConstituent ----

bool LabelConstituent::ApplySetting(const Setting& s) {
  // Returns true for a name handled here; any other name goes to Constituent::ApplySetting, whose
  // result is returned as is. These design settings only store the value: nothing is shown and
  // nothing is reported through Use.
  if (s.name == "Caption") caption = platform::ToString(s.value);
  else if (s.name == "ForeColor") foreColor = platform::ToLong(s.value);
  else if (s.name == "BackColor") backColor = platform::ToLong(s.value);
  else if (s.name == "BackStyle") backStyle = static_cast<std::int16_t>(platform::ToLong(s.value));
  else if (s.name == "Alignment") alignment = static_cast<std::int16_t>(platform::ToLong(s.value));
  else if (s.name == "Font") font = FontOf(s.value);
  else return Constituent::ApplySetting(s);
  return true;
}

BStr LabelConstituent::Caption() {
  // Use records each access with the value involved, before a getter returns it or a setter stores
  // it.
  Use(Access::Get, "Caption", Variant::String(caption));
  return caption;
}
void LabelConstituent::Caption(const BStr& value) {
  Use(Access::Set, "Caption", Variant::String(value));
  caption = value;
  // Runs after the store, so the hook draws the new caption.
  ShowLook();
}
float LabelConstituent::Height() {
  Use(Access::Get, "Height", Variant::Single(height));
  return height;
}
void LabelConstituent::Height(float value) { SetCoordinate("Height", height, value); }
void LabelConstituent::Width(float value) { SetCoordinate("Width", width, value); }
void LabelConstituent::FontSize(float value) {
  Use(Access::Set, "FontSize", Variant::Single(value));
  // The size is checked after Use records it and before font.size or the look changes.
  RefuseUndrawnSize(value);
  font.size = value;
  ShowLook();
}
void LabelConstituent::BackColor(std::int32_t value) {
  Use(Access::Set, "BackColor", Variant::Long(value));
  backColor = value;
  ShowLook();
}
void LabelConstituent::Move(float l, std::optional<float> t, std::optional<float> w, std::optional<float> h) {
  // Use gets only the arguments actually given, while MoveTo still receives every optional as
  // passed.
  Use(Access::Call, "Move", MoveArguments({l, t, w, h}));
  MoveTo(l, t, w, h);
}

// ---- TextBoxConstituent ----

bool TextBoxConstituent::ApplySetting(const Setting& s) {
  if (s.name == "Text") {
    text = platform::ToString(s.value);
    // A design-time Text is shown but fires no Change, unlike the Text property.
    ShowText();
  } else if (s.name == "Locked") {
    locked = platform::ToBoolean(s.value);
  } else if (s.name == "BackColor") {
    backColor = platform::ToLong(s.value);
  } else if (s.name == "Font") {
    font = FontOf(s.value);
  } else {
    return Constituent::ApplySetting(s);
  }
  return true;
}

void TextBoxConstituent::KeyDown(std::int16_t keyCode, std::int16_t shift) {
  Variant code = Variant::Integer(keyCode), shiftState = Variant::Integer(shift);
  // The handlers get pointers, so they can change the codes, but KeyDown and KeyUp never read them
  // back.
  Variant* const args[] = {&code, &shiftState};
  site_.Fire(name(), event::kKeyDown, args);
}

char16_t TextBoxConstituent::KeyPress(char16_t typed) {
  // The character goes out as a 16-bit Integer, so a char16_t above 0x7FFF becomes negative, e.g.
  // 0xFFFF as -1.
  Variant keyAscii = Variant::Integer(static_cast<std::int16_t>(typed));
  Variant* const args[] = {&keyAscii};
  site_.Fire(name(), event::kKeyPress, args);
  // Reads back what the handlers left in keyAscii and narrows it through uint16_t, so a negative
  // Integer returns to its char16_t, -1 to 0xFFFF.
  return static_cast<char16_t>(static_cast<std::uint16_t>(KeyArgument(keyAscii)));
}

void TextBoxConstituent::KeyUp(std::int16_t keyCode, std::int16_t shift) {
  Variant code = Variant::Integer(keyCode), shiftState = Variant::Integer(shift);
  Variant* const args[] = {&code, &shiftState};
  site_.Fire(name(), event::kKeyUp, args);
}

void TextBoxConstituent::Edited(BStr value) {
  // An edit that leaves the text as it was, such as a backspace on empty text, fires no Change.
  if (value == text) return;
  text = std::move(value);
  site_.Fire(name(), event::kChange);
}

void TextBoxConstituent::Type(char16_t character, std::int16_t shift) {
  // A character for which KeyCodeOf gives 0 gets only KeyPress, with no KeyDown or KeyUp around
  // it.
  const std::int16_t keyCode = KeyCodeOf(character);
  if (keyCode != 0) KeyDown(keyCode, shift);
  const char16_t kept = KeyPress(character);
  // The edit works on a copy so that Edited can compare it with text.
  BStr edited = text;
  // locked is read after KeyPress, so a handler that locks the box there already affects this key.
  // The character inserted is kept, the one the handlers left, not character.
  switch (KeyEffectOf(kept, locked != 0)) {
    case KeyEffect::Backspace:
      if (!edited.empty()) edited.pop_back();
      break;
    case KeyEffect::Insert: edited += kept; break;
    case KeyEffect::None: break;
  }
  Edited(std::move(edited));
  if (keyCode != 0) KeyUp(keyCode, shift);
}

BStr TextBoxConstituent::Text() {
  Use(Access::Get, "Text", Variant::String(text));
  return text;
}

void TextBoxConstituent::Text(const BStr& value) {
  Use(Access::Set, "Text", Variant::String(value));
  // Use records even an assignment of the same text. Only a real change is shown, and it is shown
  // before Change fires, so handlers run with the new text on screen.
  if (value == text) return;
  text = value;
  ShowText();
  site_.Fire(name(), event::kChange);
}

std::int16_t TextBoxConstituent::Locked() {
  Use(Access::Get, "Locked", Flag(locked));
  return locked;
}
void TextBoxConstituent::Locked(std::int16_t value) {
  Use(Access::Set, "Locked", Flag(value));
  locked = platform::Bool16(value != 0);  // a boolean, as a real text box keeps it
  ShowLook();
}
std::int32_t TextBoxConstituent::BackColor() {
  Use(Access::Get, "BackColor", Variant::Long(backColor));
  return backColor;
}
void TextBoxConstituent::BackColor(std::int32_t value) {
  Use(Access::Set, "BackColor", Variant::Long(value));
  backColor = value;
  ShowLook();
}
float TextBoxConstituent::FontSize() {
  Use(Access::Get, "FontSize", Variant::Single(font.size));
  return font.size;
}
void TextBoxConstituent::FontSize(float value) {
  Use(Access::Set, "FontSize", Variant::Single(value));
  RefuseUndrawnSize(value);
  font.size = value;
  ShowLook();
}
float TextBoxConstituent::Width() {
  Use(Access::Get, "Width", Variant::Single(width));
  return width;
}
void TextBoxConstituent::Width(float value) { SetCoordinate("Width", width, value); }
float TextBoxConstituent::Height() {
  Use(Access::Get, "Height", Variant::Single(height));
  return height;
}
void TextBoxConstituent::Height(float value) { SetCoordinate("Height", height, value); }
void TextBoxConstituent::Visible(std::int16_t value) {
  Use(Access::Set, "Visible", Flag(value));
  // Any nonzero value shows the box.
  SetVisible(value != 0);
}
void TextBoxConstituent::SetFocus() {
  Use(Access::Call, "SetFocus");
  TakeFocus();
}
void TextBoxConstituent::Move(float l, std::optional<float> t) {
  Use(Access::Call, "Move", MoveArguments({l, t}));
  MoveTo(l, t);
}

// ---- LineConstituent ----

bool LineConstituent::ApplySetting(const Setting& s) {
  // Each coordinate passes through Twips before it is stored, while the X1 to Y2 setters below go
  // through SetCoordinate, as Width and Height do.
  if (s.name == "X1") x1 = Twips(s.value);
  else if (s.name == "Y1") y1 = Twips(s.value);
  else if (s.name == "X2") x2 = Twips(s.value);
  else if (s.name == "Y2") y2 = Twips(s.value);
  else return Constituent::ApplySetting(s);
  return true;
}

void LineConstituent::X1(float value) { SetCoordinate("X1", x1, value); }
void LineConstituent::Y1(float value) { SetCoordinate("Y1", y1, value); }
void LineConstituent::X2(float value) { SetCoordinate("X2", x2, value); }
void LineConstituent::Y2(float value) { SetCoordinate("Y2", y2, value); }

}  // namespace host
