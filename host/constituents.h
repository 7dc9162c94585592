// The typed constituent controls a control is built from: exactly the members the controls use.
// Setters are overloads of the getter's name (`Caption()` reads, `Caption(text)` sets).
// Every member may fail with a platform::RuntimeError.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/variant.h"

namespace host {

using platform::BStr;

// The events the constituents raise, by the names their handlers carry (`Txt_KeyPress`).
namespace event {
inline constexpr std::string_view kClick = "Click";
inline constexpr std::string_view kDblClick = "DblClick";
inline constexpr std::string_view kKeyDown = "KeyDown";    // (KeyCode, Shift)
inline constexpr std::string_view kKeyPress = "KeyPress";  // (KeyAscii)
inline constexpr std::string_view kKeyUp = "KeyUp";        // (KeyCode, Shift)
inline constexpr std::string_view kChange = "Change";      // text box: its text; date picker: its date
inline constexpr std::string_view kLostFocus = "LostFocus";
inline constexpr std::string_view kDropDown = "DropDown";  // the date picker's calendar opens
inline constexpr std::string_view kCloseUp = "CloseUp";    // and closes
}  // namespace event

class Label {
 public:
  virtual ~Label() = default;
  virtual BStr Caption() = 0;
  virtual void Caption(const BStr& value) = 0;
  virtual float Height() = 0;
  virtual void Height(float value) = 0;
  virtual void Width(float value) = 0;
  virtual void FontSize(float value) = 0;
  virtual void BackColor(std::int32_t value) = 0;
  // Omitted trailing arguments keep their values.
  virtual void Move(float left, std::optional<float> top = {}, std::optional<float> width = {},
                    std::optional<float> height = {}) = 0;
};

class TextBox {
 public:
  virtual ~TextBox() = default;
  virtual BStr Text() = 0;
  virtual void Text(const BStr& value) = 0;
  virtual std::int16_t Locked() = 0;  // -1 or 0
  virtual void Locked(std::int16_t value) = 0;
  virtual std::int32_t BackColor() = 0;
  virtual void BackColor(std::int32_t value) = 0;
  virtual float FontSize() = 0;
  virtual void FontSize(float value) = 0;
  virtual float Width() = 0;
  virtual void Width(float value) = 0;
  virtual float Height() = 0;
  virtual void Height(float value) = 0;
  virtual void Visible(std::int16_t value) = 0;
  virtual void SetFocus() = 0;
  virtual void Move(float left, std::optional<float> top = {}) = 0;
};

class Line {
 public:
  virtual ~Line() = default;
  virtual void X1(float value) = 0;
  virtual void Y1(float value) = 0;
  virtual void X2(float value) = 0;
  virtual void Y2(float value) = 0;
};

}  // namespace host
