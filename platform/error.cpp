/*
 * Maps error numbers to standard texts and throws them as RuntimeError, whose what() holds the
 * description and number() the number.
 */
#include "platform/error.h"

namespace platform {

std::string StandardDescription(std::int32_t number) {
  switch (number) {
    case kInvalidCall: return "Invalid procedure call or argument";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kSubscriptOutOfRange: return "Subscript out of range";
    case kUserInterrupt: return "User interrupt occurred";
    case kDivisionByZero: return "Division by zero";
    case kTypeMismatch: return "Type mismatch";
    case kInvalidPropertyValue: return "Invalid property value";
    case kNotSupported: return "Object doesn't support this property or method";
    default: return "Application-defined or object-defined error";
  }
}

// Without a description the standard text is used; an unknown number gets the generic
// application-defined text.
RuntimeError::RuntimeError(std::int32_t number) : std::runtime_error(StandardDescription(number)), number_(number) {}

RuntimeError::RuntimeError(std::int32_t number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

// Both overloads only throw, which is what lets callers treat them as never returning.
void Raise(std::int32_t number) { throw RuntimeError(number); }

void Raise(std::int32_t number, const std::string& description) { throw RuntimeError(number, description); }

}  // namespace platform
