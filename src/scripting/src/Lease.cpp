#include "scripting/Lease.h"

namespace scripting {

void Lease::Expire() {
  if (script_operation) {
    script_operation->Abort();
    script_operation.reset();
  }
  operation_open = false;
  operation_failed = true;
}

}  // namespace scripting
