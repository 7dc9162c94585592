// What a caller of Fieldlet may name: its events and their parameters, the names its lets send
// with PropertyChanged and its saved keys, and the constituents a host shows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/classinfo.h"

namespace field {

const platform::ClassInfo& FieldletClass();

// The events of __Fieldlet.
inline constexpr std::int32_t kEventDoubleClick = 1;
inline constexpr std::int32_t kEventKeyPress = 2;
inline constexpr std::int32_t kEventKeyUp = 3;
inline constexpr std::int32_t kEventTextChange = 4;

// Their names, as the event interface gives them, and the names of their parameters.
inline constexpr std::string_view kEventNameDoubleClick = "DoubleClick";
inline constexpr std::string_view kEventNameKeyPress = "KeyPress";
inline constexpr std::string_view kEventNameKeyUp = "KeyUp";
inline constexpr std::string_view kEventNameTextChange = "TextChange";
inline constexpr std::string_view kParameterKeyAscii = "KeyAscii";
inline constexpr std::string_view kParameterKeyCode = "KeyCode";
inline constexpr std::string_view kParameterShift = "Shift";

// The parameters of an event of __Fieldlet in order, each passed by reference; none for a
// DISPID that is no event.
std::span<const std::string_view> EventParameters(std::int32_t dispid);

// The saved keys, each also the name its property's let sends with PropertyChanged, except that
// Text saves under "PText" and sends "Text".
inline constexpr std::string_view kKeyCaption = "PCaption";
inline constexpr std::string_view kKeyText = "PText";
inline constexpr std::string_view kChangedText = "Text";
inline constexpr std::string_view kKeyFontSize = "PFontSize";
inline constexpr std::string_view kKeyLocked = "PLocked";
inline constexpr std::string_view kKeyBackColor = "PBackColor";
inline constexpr std::string_view kKeyDataType = "PDataType";
inline constexpr std::string_view kKeyDate = "PDate";  // setDate's

// The constituents: the label that shows the value at rest, its underline, and the two editors
// that open in the label's place, the text box for data type 0 and the date picker for any other.
inline constexpr std::string_view kLabelName = "Lb";
inline constexpr std::string_view kUnderlineName = "Line1";
inline constexpr std::string_view kTextBoxName = "Txt";
inline constexpr std::string_view kDatePickerName = "dtpDate";

}  // namespace field
