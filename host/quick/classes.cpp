/*
 * Builds, once and on first use, the Qt Quick host's table of constituent classes from its control
 * and constituent types.
 */
#include "host/quick/date_picker.h"
#include "host/quick/image.h"
#include "host/quick/label.h"
#include "host/quick/text_box.h"

namespace host::quick {

const ConstituentClasses& QuickClasses() {
  static const ConstituentClasses classes =
      ClassesOf<QuickControl, QuickLabel, QuickTextBox, QuickLine, QuickImage, QuickDatePicker>();
  return classes;
}

}  // namespace host::quick
