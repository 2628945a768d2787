// The objects by which scripts hold entities: one per entity slot while the script can reach it, made by the engine
// with the prelude's class prototype and the slot number in a reserved slot, and cached weakly, so that a script
// keeps what it holds and nothing it only looked at.
#pragma once

#include <jsapi.h>

#include <span>

#include "engine/EngineState.h"
#include "scripting/Call.h"

namespace scripting::detail {

// The slot number a wrapper holds, as a JavaScript number; any other value unchanged.
JS::Value EntityNumberOf(const JS::Value& value);
// The slot a slot number or a wrapper names; a TypeError for anything else.
const EntitySlot& ReadEntityRef(const BindingState& state, const JS::Value& value);

// Clears the cache entries of wrappers the collector is about to finalize (and follows moved ones); their slots are
// freed when the engine entry ends unless wrapped again first.
void SweepEntityWrappers(JSTracer* tracer, EngineState& engine);

// The prelude's own natives for wrappers, which no other table holds: "setEntityClasses" (the class of each kind,
// given once), "wrapEntity" (the object of a slot number), "wrapEntities" (an array of the objects of an array of
// slot numbers, made in one call) and "entityNumber" (the number of a wrapper, else undefined).
std::span<const NativeEntry> GetWrapperNatives();

}  // namespace scripting::detail
