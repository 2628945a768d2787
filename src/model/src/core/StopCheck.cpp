// The thread's check that lets a caller stop a long kernel call.
#include "model/StopCheck.h"

namespace model {
namespace {

// Asking costs a clock read or more; items of long loops cost far less, so the check runs every this many items.
constexpr unsigned kAskEvery = 256;

struct ThreadCheck {
  StopCheck::Function function = nullptr;
  void* data = nullptr;
  bool stopped = false;
  unsigned countdown = 0;
};

thread_local ThreadCheck current;

}  // namespace

StopCheck::StopCheck(Function should_stop, void* data)
    : previous_function_(current.function),
      previous_data_(current.data),
      previous_stopped_(current.stopped),
      previous_countdown_(current.countdown) {
  current = {.function = should_stop, .data = data, .stopped = false, .countdown = 0};
}

StopCheck::~StopCheck() {
  current = {.function = previous_function_,
             .data = previous_data_,
             .stopped = previous_stopped_,
             .countdown = previous_countdown_};
}

bool StopRequested() {
  ThreadCheck& check = current;
  if (check.function == nullptr || check.stopped) return check.stopped;
  if (check.countdown-- != 0) return false;
  check.countdown = kAskEvery - 1;
  check.stopped = check.function(check.data);
  return check.stopped;
}

ModelError StoppedError() {
  return ModelError(ModelError::kInvalidState, "the call was stopped before it finished");
}

}  // namespace model
