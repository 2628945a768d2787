// The error of a kernel call that a run's stop ended.
#include "model/StopCheck.h"

namespace model {

ModelError StoppedError() {
  return ModelError(ModelError::kInvalidState, "the call was stopped before it finished");
}

}  // namespace model
