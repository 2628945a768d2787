// ES modules of an engine: the context's resolve, dynamic-import and import.meta hooks, and compiling a file's text
// as a module under its name.
#pragma once

#include <jsapi.h>

#include <string_view>

#include "engine/EngineState.h"

namespace scripting::detail {

void InstallModuleHooks(JSRuntime* runtime);
// The compiled, not yet evaluated module, kept under `name` so that every import of it finds the same one; null
// with an exception pending.
JSObject* CompileModuleNamed(JSContext* context, EngineState& engine, std::string_view name, std::string_view text);

}  // namespace scripting::detail
