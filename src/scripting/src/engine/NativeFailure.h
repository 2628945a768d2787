// Turning a native's exception into the script's error.
#pragma once

#include <jsapi.h>

#include <exception>

#include "engine/EngineState.h"

namespace scripting::detail {

// Leaves the script's error for a native's exception pending: the error class its kind names (the prelude's
// ModelError for kind 3 and unknown kinds, an InternalError while no ModelError class is registered), an
// InternalError for any other exception.
void ThrowNativeFailure(JSContext* context, EngineState& engine, const std::exception& failure);

}  // namespace scripting::detail
