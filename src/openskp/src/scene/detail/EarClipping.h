// Triangulation of a face projected onto its plane: holes bridged into the boundary, then ears clipped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace openskp {

struct ProjectedVertex {
  double x = 0.0;
  double y = 0.0;
  int64_t id = 0;
};

using ProjectedRing = std::vector<ProjectedVertex>;
using IdTriangle = std::array<int64_t, 3>;

// Ring 0 is the boundary, the others its holes. Each hole is joined to the boundary's nearest vertex to the right of
// its rightmost vertex; when two holes overlap, the boundary alone is clipped and triangles centred in a hole are
// dropped.
std::vector<IdTriangle> triangulate_polygon(std::vector<ProjectedRing> rings);

// The boundary counter-clockwise with every non-empty hole, clockwise, joined in at its bridge: boundary vertices up
// to the bridge, once around the hole from its bridge vertex, that vertex again, the boundary's bridge vertex again,
// the rest of the boundary.
ProjectedRing bridge_holes(std::vector<ProjectedRing> rings);

// Counter-clockwise first, then repeatedly cuts the first convex corner (in ring order) that no other vertex lies in
// or on, a vertex carrying one of the corner's ids excepted; with no such corner it drops the first collinear
// vertex, and with neither it stops. A remaining triangle of nonzero area is kept.
std::vector<IdTriangle> clip_ears(ProjectedRing ring);

// Half the sum of x_i·y_(i+1) − x_(i+1)·y_i around the ring; positive counter-clockwise.
double signed_area(const ProjectedRing& ring);

// The even-odd rule with a ray towards +x.
bool point_in_ring(double x, double y, const ProjectedRing& ring);

}  // namespace openskp
