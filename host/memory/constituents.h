// The reference host's constituents: the shared kinds as they are, whose state is public so that
// tests can look at what a control set. Every member the control uses goes through the site's
// Using, which checks injected failures and logs (ControlInstance::Using).
#pragma once

#include "host/date_picker.h"
#include "host/object_constituent.h"
#include "host/site.h"
#include "host/stock_constituents.h"

namespace host::memory {

using MemoryConstituent = host::Constituent;
using MemoryLabel = host::LabelConstituent;
using MemoryTextBox = host::TextBoxConstituent;
using MemoryLine = host::LineConstituent;
// An object constituent; the image control keeps the bytes of its saved state and leaves decoding
// to hosts that draw.
using MemoryObject = host::ObjectConstituent;
using MemoryDatePicker = host::DatePickerConstituent;

// The constituent classes the reference host makes, and the object classes it knows by ProgID.
const ConstituentClasses& MemoryClasses();

}  // namespace host::memory
