// What the arc tool's tangent and corner inferences need to know about the edges at the ends of a chord.
#pragma once

#include <optional>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "tools/ArcGeometry.h"
#include "viewport/InputPoint.h"

namespace tools {

// An edge at one end of the chord, lying in the arc's plane.
struct TangentCandidate {
  // Where an arc continuing the edge smoothly travels at that end.
  cgmath::Vector3<double> direction;
  model::Edge edge;
  bool at_start = false;
  // The end snapped to a vertex of the edge rather than to its interior.
  bool at_vertex = false;
};

// The candidates of the edges at `point` that lie in `plane` (within 1e-9 of its normal).
std::vector<TangentCandidate> TangentCandidatesAt(const viewport::InputPoint& point, bool at_start,
                                                  const ArcPlane& plane);

// Both points refer to elements under equal instance paths.
bool SameReferencePath(const viewport::InputPoint& a, const viewport::InputPoint& b);

// The world position of the vertex two distinct edges share.
std::optional<cgmath::Point3<double>> SharedCorner(const model::Edge& a, const model::Edge& b,
                                                   const cgmath::Affine3<double>& transform);

}  // namespace tools
