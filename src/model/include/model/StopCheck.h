// The kernel's side of a run's stop (foundation/parallel/StopToken.h): its long loops ask between whole items, where
// failing leaves the operation for the caller to roll back.
#pragma once

#include "foundation/parallel/StopToken.h"
#include "model/ModelError.h"

namespace model {

// True once the run whose token this thread carries asked to stop; false without one. A call that sees it fails
// with StoppedError(). Cheap enough for each item of a long loop, on any thread, the worker pool's included.
[[nodiscard]] inline bool StopRequested() {
  return parallel::StopRequested();
}

// The error of a call that stopped on request before it finished (ModelError::kInvalidState).
[[nodiscard]] ModelError StoppedError();

}  // namespace model
