// Floating-point arithmetic that controls must treat as faults. C++ does not trap, so the faults
// are checked here and raised as run-time errors: x/0 is 11, 0/0 and overflow are 6.
#pragma once

namespace platform {

double Divide(double dividend, double divisor);
// A double narrowed to single precision (rounded to nearest); 6 when it is beyond the single
// range or not a number.
float ToSingleChecked(double value);

}  // namespace platform
