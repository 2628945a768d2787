// The scene transition check that the builder, the file reader and the scene edits share; the camera check is
// public (model/ValueChecks.h).
#pragma once

#include "model/SceneTransition.h"

namespace model::detail {

// Mode 0 or 1 and both durations within 0 to 60 seconds; a NaN fails.
bool IsValidSceneTransition(const SceneTransition& transition);

}  // namespace model::detail
