// The scene builders with their limits given, for callers that want tighter ones than the defaults.
#pragma once

#include "records/detail/RawParsed.h"
#include "scene/detail/SceneBudget.h"
#include "skp/FlatScene.h"
#include "skp/InstancedScene.h"

namespace openskp {

Scene build_scene_limited(RawParsed&& parsed, const ParseOptions& options, const SceneLimits& limits);
InstancedScene build_instanced_scene_limited(RawParsed&& parsed, const ParseOptions& options,
                                             const SceneLimits& limits);

}  // namespace openskp
