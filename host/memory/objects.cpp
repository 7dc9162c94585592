// The constituent classes the reference host makes.
#include "host/memory/constituents.h"
#include "host/memory/control_instance.h"
#include "host/memory/date_picker.h"

namespace host::memory {

const ConstituentClasses& MemoryClasses() {
  static const ConstituentClasses classes =
      ClassesOf<ControlInstance, MemoryLabel, MemoryTextBox, MemoryLine, MemoryObject, MemoryDatePicker>();
  return classes;
}

}  // namespace host::memory
