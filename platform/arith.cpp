/*
 * Raises the floating-point faults that C++ leaves silent.
 */
#include "platform/arith.h"

#include <cmath>
#include <limits>

#include "platform/error.h"

namespace platform {

double Divide(double dividend, double divisor) {
  if (std::isnan(dividend) || std::isnan(divisor)) Raise(kOverflow);
  // 0/0 is an overflow; any other x/0 is division by zero.
  if (divisor == 0) Raise(dividend == 0 ? kOverflow : kDivisionByZero);
  double q = dividend / divisor;
  if (!std::isfinite(q)) Raise(kOverflow);
  return q;
}

float ToSingleChecked(double value) {
  if (!std::isfinite(value)) Raise(kOverflow);
  float f = static_cast<float>(value);
  // A finite double past the single range, such as 1e39, narrows to infinity and is caught here.
  if (!std::isfinite(f)) Raise(kOverflow);
  return f;
}

}  // namespace platform
