// Run-time errors: one exception type carrying a number and a description.
//
// Every failing host operation, conversion or check throws RuntimeError. Routines either let it
// travel ("stop at the first failure", the default) or guard each step with PassOver ("pass over
// a failing step and go on").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// The error numbers used across the platform and the components.
enum ErrorNumber : std::int32_t {
  kInvalidCall = 5,  // invalid procedure call or argument
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kUserInterrupt = 18,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kInvalidPropertyValue = 380,
  kNotSupported = 438,  // object doesn't support this property or method
};

// The standard description of a number ("Overflow" for 6); a generic text for unknown numbers.
std::string StandardDescription(std::int32_t number);

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(std::int32_t number);
  RuntimeError(std::int32_t number, const std::string& description);

  std::int32_t number() const noexcept { return number_; }
  std::string description() const { return what(); }

 private:
  std::int32_t number_;
};

[[noreturn]] void Raise(std::int32_t number);
[[noreturn]] void Raise(std::int32_t number, const std::string& description);

// Runs one step of a routine that passes over failing steps: a RuntimeError raised by the step is
// swallowed and the routine goes on with its next step. Returns whether the step succeeded.
template <class Step>
bool PassOver(Step&& step) {
  try {
    step();
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace platform
