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

// Collects snap candidates near `pointer` and along the inference directions from the reference (or the lock),
// chooses the best visible one of each, combines them and fills the point's data. `state` must be the inference
// state of `view`; only its acquired direction changes. An invalid `reference` is ignored; `plane`, when given,
// holds every candidate and the free point. Finding nothing is no failure: the data is then not valid.
[[nodiscard]] InputPointData SolveInference(const ToolView& view, const QueryScene& scene, InferenceState& state,
                                            const model::InstancePath& active_path, cgmath::Point2<float> pointer,
                                            const InputPoint& reference,
                                            const std::optional<cgmath::Plane3<double>>& plane);

}  // namespace viewport::detail
