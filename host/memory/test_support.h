// Helpers shared by the controls' tests on the reference host.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace host::memory {

// Names a row of a parameterized table after its `name` field.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace host::memory
