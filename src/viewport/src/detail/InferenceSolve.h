// The inference solver: one pointer position to one snapped input point.
#pragma once

#include <optional>

#include "detail/InferenceState.h"
#include "detail/InputPointData.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"

namespace viewport {
class InputPoint;
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Where a point that snaps to nothing lies.
enum class FreePlane {
  // The plane through the reference (or the context origin) facing along its face normal (or the blue axis).
  kThroughReference,
  // The active context's ground (its red-green plane through its origin); where the pick ray misses it, the plane
  // through the camera's target facing the camera.
  kGround,
};

// Collects snap candidates near `pointer` and along the inference directions from the reference (or the lock),
// chooses the best visible one of each, combines them and fills the point's data. `state` must be the inference
// state of `view`; only its acquired direction changes. An invalid `reference` is ignored; `plane`, when given,
// holds every candidate and the free point, which otherwise lies on `free_plane`. Finding nothing is no failure:
// the data is then not valid.
[[nodiscard]] InputPointData SolveInference(const ToolView& view, const QueryScene& scene, InferenceState& state,
                                            const model::InstancePath& active_path, cgmath::Point2<float> pointer,
                                            const InputPoint& reference,
                                            const std::optional<cgmath::Plane3<double>>& plane,
                                            FreePlane free_plane = FreePlane::kThroughReference);

}  // namespace viewport::detail
