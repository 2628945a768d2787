// Binding a view's query scene to an editing path: the scene must serve that path at the model's current
// revision.
#pragma once

#include <expected>

#include "detail/QueryScene.h"
#include "foundation/camera/Camera.h"
#include "model/InstancePath.h"
#include "viewport/ViewportError.h"

namespace viewport::detail {

// Code 0 without a scene, 2 for an invalid path, one with a leaf or one of another model, 1 when the scene is
// older than the path's model. On success the scene's facing occurrences turn toward `camera` (with the view's
// `active_path`, not the bound one) and its clip planes follow `section_cuts`.
[[nodiscard]] std::expected<QueryScene*, ViewportError> BindQueryScene(QueryScene* scene,
                                                                       const model::InstancePath& path,
                                                                       const camera::Camera& camera,
                                                                       const model::InstancePath& active_path,
                                                                       bool section_cuts);

}  // namespace viewport::detail
