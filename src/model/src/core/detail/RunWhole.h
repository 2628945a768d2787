// Work a stop must not cut short. A run's stop skips the pool's passes still to start, which suits work a stop
// throws away; what a live model keeps (records and lists written, a rollback or an undo, the derived data a commit
// rebuilds) is read afterwards, so it runs whole, and the stop is seen by the next check after it.
#pragma once

#include "foundation/parallel/StopToken.h"

namespace model::detail {

// While alive, this thread's passes finish whatever stop its run has.
class RunWhole {
 public:
  RunWhole() = default;
  RunWhole(const RunWhole&) = delete;
  RunWhole& operator=(const RunWhole&) = delete;

 private:
  parallel::StopScope hidden_{nullptr};
};

}  // namespace model::detail
