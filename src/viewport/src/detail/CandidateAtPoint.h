// What a known model point coincides with: the best visible snap candidate exactly at it.
#pragma once

#include <optional>

#include "detail/Candidate.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// The first visible candidate of the lowest rank class among the context origin, edge endpoints, midpoints,
// points on edges, edge intersections and faces at `point`, within tight model tolerances; no screen tolerance.
// The candidate's screen distance and view depth are zero.
std::optional<Candidate> CandidateAtPoint(const ToolView& view, const QueryScene& scene,
                                          const model::InstancePath& active_path,
                                          const cgmath::Affine3<double>& context_transform,
                                          const cgmath::Point3<double>& point);

}  // namespace viewport::detail
