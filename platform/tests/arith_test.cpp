/*
 * Checks that floating-point faults in Divide and ToSingleChecked come out as RuntimeError
 * numbers, through one parameterized table, and that a failed Library::Load raises kInvalidCall
 * naming the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/arith.h"
#include "platform/error.h"
#include "platform/library.h"
#include "platform/tests/error_of.h"

namespace platform {
namespace {

// result is compared even for faulting rows, where it stays 0 because a raising compute never
// assigns it.
struct FaultCase {
  const char* name;
  std::function<double()> compute;
  int error;  // 0: no fault
  double result;
};
// Lets gtest print a row by its name, since a std::function member has no printer.
void PrintTo(const FaultCase& row, std::ostream* os) { *os << row.name; }

class FloatFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FloatFaults, RaisedAsRunTimeErrors) {
  const auto& c = GetParam();
  double result = 0;
  EXPECT_EQ(ErrorOf([&] { result = c.compute(); }), c.error);
  EXPECT_EQ(result, c.result);
}

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Division by zero, even by -0.0, is kDivisionByZero, while 0/0, a NaN operand and a quotient past
// kMax are kOverflow. The last argument names each instance after its row, so names must stay
// unique and made only of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatFaults,
    ::testing::Values(FaultCase{"Quotient", [] { return Divide(1, 8); }, 0, 0.125},
                      FaultCase{"NumberByZeroIsDivisionByZero", [] { return Divide(5, 0); }, kDivisionByZero, 0},
                      FaultCase{"NegativeByZeroIsDivisionByZero", [] { return Divide(-5, -0.0); }, kDivisionByZero, 0},
                      FaultCase{"ZeroByZeroIsOverflow", [] { return Divide(0, 0); }, kOverflow, 0},
                      FaultCase{"HugeQuotientIsOverflow", [] { return Divide(kMax, 0.5); }, kOverflow, 0},
                      FaultCase{"NaNOperandIsOverflow", [] { return Divide(kNaN, 1); }, kOverflow, 0},
                      FaultCase{"SingleKeepsWhatFits", [] { return double(ToSingleChecked(2868.75)); }, 0, 2868.75},
                      FaultCase{"SingleRoundsToNearest", [] { return double(ToSingleChecked(0.1)); }, 0, double(0.1f)},
                      FaultCase{"BeyondSingleIsOverflow", [] { return double(ToSingleChecked(1e39)); }, kOverflow, 0},
                      FaultCase{"NegativeBeyondSingleIsOverflow", [] { return double(ToSingleChecked(-1e39)); },
                                kOverflow, 0},
                      FaultCase{"NaNToSingleIsOverflow", [] { return double(ToSingleChecked(kNaN)); }, kOverflow, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Library, LoadFailuresAreClearErrors) {
  try {
    Library::Load("/nonexistent/libNothing.so");
    FAIL() << "loading a missing library should fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kInvalidCall);
    // The message must name the missing file, not only give the error number.
    EXPECT_NE(std::string(e.what()).find("libNothing.so"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace platform
