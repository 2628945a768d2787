// Synchronising the session after an edit body and recording whether the edit changed the model.
#include "application/actions/ActionState.h"

namespace application {

document::TaskResult RunEdit(EditHost& host, InputOutcome& outcome, document::TaskResult edit_result,
                             bool record_change) {
  document::TaskResult synchronized = host.SynchronizeAfterEdit();
  if (record_change && edit_result) {
    outcome.changed = true;
    outcome.model_changed = true;
  }
  if (!synchronized) return synchronized;
  return edit_result;
}

}  // namespace application
