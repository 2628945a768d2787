// The scene builders with their limits given, for callers that want tighter ones than the defaults.
#pragma once

#include "openskp/FlatScene.h"
#include "openskp/InstancedScene.h"
#include "records/detail/RawParsed.h"
#include "scene/detail/SceneBudget.h"

namespace openskp {

Scene build_scene_limited(RawParsed&& parsed, const ParseOptions& options, const SceneLimits& limits);
InstancedScene build_instanced_scene_limited(RawParsed&& parsed, const ParseOptions& options,
                                             const SceneLimits& limits);

}  // namespace openskp
