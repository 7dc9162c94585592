// A progress bar placed on the reference host, initialized, with a clean log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gauge/gaugelet.h"
#include "host/memory/control_instance.h"
#include "host/memory/property_bag.h"
#include "test_support/row_name.h"

namespace gauge::testing {

using host::memory::Access;
using host::memory::Action;
using Lines = std::vector<std::string>;

class BarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = std::make_unique<host::memory::ControlInstance>(host, std::make_shared<Gaugelet>());
    bar->Initialize();
    host.log.Clear();
  }

  Gaugelet& g() { return bar->As<Gaugelet>(); }
  host::memory::MemoryLabel& label() { return bar->label("Label1"); }
  host::memory::MemoryObject& front() { return bar->object("pngFront"); }
  host::memory::MemoryObject& back() { return bar->object("pngBack"); }
  Lines Actions() { return host.log.Actions(); }

  // Sets the three values through accepted lets, in an order that always works.
  void Put(std::int32_t max, std::int32_t min, std::int32_t value) {
    g().Max(std::max(max, g().Max()));
    g().Min(0);
    g().Value(0);
    g().Max(max);
    g().Min(min);
    g().Value(value);
    host.log.Clear();
  }

  host::memory::MemoryHost host;
  std::unique_ptr<host::memory::ControlInstance> bar;
};

}  // namespace gauge::testing
