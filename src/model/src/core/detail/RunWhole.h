// Work a stop must not cut short. The pool's passes always come back whole, but the loops inside them and between
// them that ask the stop end early, which suits work a stop throws away; what a live model keeps (records and lists
// written, a commit, a rollback or an undo, its derived data refreshed) and a list of its members handed out are read
// afterwards, so they run with the stop hidden, and the stop is seen by the next check after them.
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
