// The safe points of the natives' own long loops: between two items, a native whose run must stop ends there.
#pragma once

#include "model/ModelError.h"
#include "model/StopCheck.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {

// Ends the native once its run asked to stop (the edit it made rolls back); the run then ends with its own message.
inline void StopPoint() {
  if (model::StopRequested()) throw ScriptException(ScriptException::kError, model::StoppedError().message);
}

}  // namespace scripting::detail
