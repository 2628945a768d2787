// Failing a script run's operation and expiring its hold on the open document.
#include "scripting/Lease.h"

namespace scripting {

void Lease::FailOperation() {
  if (script_operation) {
    script_operation->Abort();
    script_operation.reset();
  }
  operation_failed = true;
}

void Lease::Expire() {
  FailOperation();
  operation_open = false;
}

}  // namespace scripting
