// The solve's candidate filter: candidates onto the inference lock's line and the constraint plane.
#pragma once

#include <optional>

#include "detail/Candidate.h"
#include "detail/CandidateList.h"
#include "detail/Inference.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Holds references to the solve's values and must not outlive them. With a lock candidate, a candidate off the
// lock line is refused, except that a point snap moves to its foot on the line (keeping where it came from in
// `derivedFrom`) and an edge or line snap moves to where its line crosses the lock line near `pointer`. With a
// constraint plane, a candidate off the plane is refused.
[[nodiscard]] CandidateFilter MakeCandidateFilter(const std::optional<Candidate>& lock, const ToolView& view,
                                                  const cgmath::Point2<float>& pointer,
                                                  const cgmath::Affine3<double>& context,
                                                  const std::optional<cgmath::Plane3<double>>& plane);

// Stores a copy of an Origin, Endpoint, Midpoint or Intersection record's payload as the matching alternative;
// other records leave the source as it is.
void AssignFromPointSource(FromPointSource& source, const Inference& record);

// |N . (point - plane point)| <= 1e-9 max(1, distance), the normal used as stored.
[[nodiscard]] bool LiesOnConstraintPlane(const cgmath::Plane3<double>& plane, const cgmath::Point3<double>& point);

}  // namespace viewport::detail
