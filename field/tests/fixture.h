// An edit field placed on the reference host, initialized and sized, with a clean log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "field/fieldlet.h"
#include "host/memory/constituents.h"
#include "host/memory/control_instance.h"
#include "host/memory/property_bag.h"
#include "host/memory/user_input.h"
#include "platform/date.h"
#include "test_support/row_name.h"

namespace field::testing {

using host::memory::Access;
using host::memory::Action;
using platform::Variant;
using Lines = std::vector<std::string>;

// Today on the host's clock.
inline double Today() { return platform::DateSerial(2024, 3, 15); }

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.clock = Today;
    host.onEvent = [this](std::int32_t dispid, host::ByRefArgs args) {
      if (onEvent) onEvent(dispid, args);
    };
    field = std::make_unique<host::memory::ControlInstance>(host, std::make_shared<Fieldlet>());
    field->Initialize();
    field->Resize(3000, 400);
    host.log.Clear();
  }

 public:
  // Rows of the tables reach the field through these.
  Fieldlet& f() { return field->As<Fieldlet>(); }
  host::memory::MemoryLabel& Lb() { return field->label("Lb"); }
  host::memory::MemoryTextBox& Txt() { return field->textBox("Txt"); }
  host::memory::MemoryLine& Line1() { return field->line("Line1"); }
  host::memory::MemoryDatePicker& dtp() {
    return dynamic_cast<host::memory::MemoryDatePicker&>(field->object("dtpDate"));
  }
  host::memory::User user() { return host::memory::User(*field); }
  Lines Actions() { return host.log.Actions(); }
  // What the host saw of the control: property changes and raised events, in order.
  Lines Notices() { return host.log.Only({Action::PropertyChanged, Action::RaiseEvent}); }

  host::memory::MemoryHost host;
  std::unique_ptr<host::memory::ControlInstance> field;
  // The host's handler of the field's events, set by a test.
  std::function<void(std::int32_t, host::ByRefArgs)> onEvent;
};

}  // namespace field::testing
