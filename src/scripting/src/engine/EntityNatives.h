// The natives that hand out and read entity references and drawing contexts: an entity's kind, id and state, the
// hidden flag of drawing elements, and what a drawing context holds.
#pragma once

#include "engine/NativeCall.h"

namespace scripting::detail {

bool Kind(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
// The namespace's wrappers hold these numbers: adopted slots outlive the engine entry that made them and are freed
// when the wrapper is collected.
bool AdoptEntity(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool AdoptContext(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool ReleaseEntity(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool ReleaseContext(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool EntityId(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool Valid(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool Deleted(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool Hidden(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool SetHidden(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool RootContext(JSContext* context, EngineState& engine, JS::CallArgs& arguments);
bool ContextElements(JSContext* context, EngineState& engine, JS::CallArgs& arguments);

}  // namespace scripting::detail
