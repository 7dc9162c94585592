// The run-time error a piece of code raises, for tables of expected errors.
#pragma once

#include <functional>

#include "platform/error.h"

namespace platform {

// 0 when f succeeds, otherwise the number of the run-time error it raised.
inline int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace platform
