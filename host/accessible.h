// What assistive technology is told of a control: one object per control, whose constituents
// stay hidden. A control implements AccessibleControl to say what that object is; every host
// (the Qt widgets host, the widgets, the Qt Quick items) shows it as the control's one object.
#pragma once

#include <cstdint>

#include "platform/variant.h"

namespace host {

enum class AccessibleRole : std::uint8_t { ProgressBar, EditableText };

// The control as a reader announces it, read at one moment.
struct AccessibleFace {
  AccessibleRole role = AccessibleRole::ProgressBar;
  // The editable text's name (its caption). Empty: the host names the object (a buddy label).
  platform::BStr name;
  // A progress bar's value text (the percentage it shows); an editable text's text.
  platform::BStr text;
  // A progress bar's value and range.
  std::int32_t value = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  // An editable text that takes no edits.
  bool readOnly = false;

  friend bool operator==(const AccessibleFace&, const AccessibleFace&) = default;
};

class AccessibleControl {
 public:
  virtual ~AccessibleControl() = default;

  virtual AccessibleRole Role() const = 0;
  // What the control shows now. Raises the run-time error of a constituent that cannot be read.
  virtual AccessibleFace Accessible() = 0;
  // An assistive technology sets the text of an editable text. It acts as the control's own
  // assignment does, events and change notices included; a refusal raises its run-time error
  // and changes nothing.
  virtual void AccessibleText(const platform::BStr& text) = 0;
};

}  // namespace host
