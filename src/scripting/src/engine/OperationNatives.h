// The natives that open, end and abort the script's model operation, and step the model's history.
#pragma once

#include "engine/NativeCall.h"

namespace scripting::detail {

bool StartOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool EndOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool AbortOperation(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool Undo(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool Redo(JSContext* context, EngineState& engine, JS::CallArgs& arguments);

}  // namespace scripting::detail
