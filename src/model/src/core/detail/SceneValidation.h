// Checks of scene values that the builder, the file reader and the scene edits share.
#pragma once

#include "model/Scene.h"
#include "model/SceneTransition.h"

namespace model::detail {

// A usable camera (the name is not looked at): finite eye, target and up; field of view in (0, 180) degrees; eye and
// target apart; up not zero and not parallel to the view direction. The projection flag is not checked.
bool IsValidSceneCamera(const Scene& scene);

// Mode 0 or 1 and both durations within 0 to 60 seconds; a NaN fails.
bool IsValidSceneTransition(const SceneTransition& transition);

}  // namespace model::detail
