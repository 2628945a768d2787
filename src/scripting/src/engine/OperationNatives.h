// The natives that open, end and abort the script's model operation, and step the model's history.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value StartOperation(Call& call);
Value EndOperation(Call& call);
Value AbortOperation(Call& call);
Value Undo(Call& call);
Value Redo(Call& call);

}  // namespace scripting::detail
