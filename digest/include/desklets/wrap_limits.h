// What a wrapped stored value may make a verification cost (<desklets/sealtext.h> includes it).
#pragma once

#include <cstdint>

namespace desklets {

// What a wrapped stored value may make a verification cost. Whoever can write a stored value
// chooses its parameters, so the verifier bounds them: a value that asks for more is refused with
// SealtextLimitError before any of its memory is taken. The defaults take every value that real
// deployments store: up to 256 MiB (262,144 KiB), 10 passes and 16 lanes, on up to 16 threads.
struct WrapLimits {
  std::uint32_t maxMemoryKiB = 262144;
  std::uint32_t maxPasses = 10;
  std::uint32_t maxLanes = 16;
  // The threads one verification runs on; lanes beyond them, or beyond the threads the process can
  // have, are computed in turn on the calling thread, to the same hash.
  std::uint32_t threads = 16;
};

}  // namespace desklets
