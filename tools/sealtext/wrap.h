// sealtext wrap: stored digests made slow to attack, many at once.
#pragma once

#include <cstddef>

#include "digest/wrap.h"

namespace sealtext {

struct WrapOptions {
  digest::Argon2Parameters parameters;
  std::size_t jobs = 0;  // 0: one for every core this process may run on
};

// The cores this process may run on (at least 1).
std::size_t AvailableCores();

// Reads ID<TAB>DIGEST lines (a bare DIGEST takes its line number as ID) from standard input and
// writes ID<TAB>WRAPPED lines in the same order, Argon2id running on `jobs` threads with a bounded
// window of lines in flight. A malformed line gets a message naming it and no output line. Exit
// status: 0, 1 when lines were skipped, 2 when the input cannot be read, 3 when standard output
// cannot be written (the command stops at the first failed write).
int RunWrap(const WrapOptions& options);

}  // namespace sealtext
