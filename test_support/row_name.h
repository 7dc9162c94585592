// Helpers shared by table-driven tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// Names a row of a parameterized table after its `name` field.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace test_support
