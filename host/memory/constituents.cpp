/*
 * Builds the table of constituent classes the reference host makes once, on first use, and shares
 * it with every control instance.
 */
#include "host/memory/constituents.h"

#include "host/memory/control_instance.h"

namespace host::memory {

const ConstituentClasses& MemoryClasses() {
  static const ConstituentClasses classes =
      ClassesOf<ControlInstance, MemoryLabel, MemoryTextBox, MemoryLine, MemoryObject, MemoryDatePicker>();
  return classes;
}

}  // namespace host::memory
