// The main candidate generator of an inference solve: the snap points of the geometry near the pointer.
#pragma once

#include <optional>

#include "detail/CandidateList.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Offers, in a fixed order that is the last tie-break of the choice, the context origin, then for every visible
// edge near the pointer its endpoints, midpoint, on-edge point and the perpendicular foot from `reference`, the
// intersections of those edges, and, while guides are shown, guide points, feet and points on guide lines within
// 8 pixels and their intersections. Every offer uses an 8-pixel tolerance, a visibility test and `filter`; nothing
// is ranked here.
void GenerateCandidates(const ToolView& view, const QueryScene& scene, const model::InstancePath& active_path,
                        cgmath::Point2<float> pointer, const cgmath::Affine3<double>& context_transform,
                        const std::optional<cgmath::Point3<double>>& reference, const CandidateFilter& filter,
                        CandidateList& list);

}  // namespace viewport::detail
