// Letting a caller stop a long kernel call: the caller installs a check for the calls it makes on its thread, and
// the kernel's long loops ask it between whole items, where failing leaves the operation for the caller to roll back.
#pragma once

#include "model/ModelError.h"

namespace model {

// While alive, StopRequested on this thread asks `should_stop(data)` (true: stop). Checks nest: the inner one rules
// until it ends. Not copyable: it unregisters itself on destruction.
class StopCheck {
 public:
  using Function = bool (*)(void* data);
  StopCheck(Function should_stop, void* data);
  ~StopCheck();
  StopCheck(const StopCheck&) = delete;
  StopCheck& operator=(const StopCheck&) = delete;

 private:
  Function previous_function_;
  void* previous_data_;
  bool previous_stopped_;
  unsigned previous_countdown_;
};

// True once the check installed on this thread asked to stop; false without one. A call that sees it fails with
// StoppedError(). The check itself runs on the first and then every 256th call, so this is cheap enough for each
// item of a long loop. Once true it stays true while the check lasts.
[[nodiscard]] bool StopRequested();

// The error of a call that stopped on request before it finished (ModelError::kInvalidState).
[[nodiscard]] ModelError StoppedError();

}  // namespace model
