// Exact line computations of the inference engine: points on lines, where a candidate's line meets another line,
// perpendicular feet, intersections of edges and guide lines, and an edge's world direction.
#pragma once

#include <array>
#include <optional>

#include "detail/Candidate.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Edge.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// An edge segment (bounded, `edge` set) or a guide line (infinite).
struct CandidateLine {
  const EdgeHitRecord* edge = nullptr;
  const GuideRecord* guide = nullptr;
  cgmath::Point3<double> origin;
  cgmath::Vector3<double> direction;  // an edge's end minus its start
};

// Within 1e-7 of the line, relative to the larger of 1 and the distance from the line point; never on a line
// without direction.
bool IsPointOnLine(const cgmath::Point3<double>& point, const cgmath::Point3<double>& line_point,
                   const cgmath::Vector3<double>& direction);

// Where the candidate's own line (its edge, or the line of an On Line or plugin line Snap) meets the given line,
// when that point lies within 8 pixels of the pointer.
std::optional<cgmath::Point3<double>> IntersectCandidateLine(const ToolView& view, const Candidate& candidate,
                                                             const cgmath::Point3<double>& origin,
                                                             const cgmath::Vector3<double>& direction,
                                                             cgmath::Point2<float> pointer);

// The foot of the perpendicular from `reference` to the line; nothing when the reference lies on the line, the
// foot falls off an edge, or the foot lies straight along one of the context's axes from the reference.
std::optional<cgmath::Point3<double>> PerpendicularFoot(const std::optional<cgmath::Point3<double>>& reference,
                                                        const std::array<cgmath::Vector3<double>, 3>& axes,
                                                        const CandidateLine& line);

// The meeting point of two lines, within the extent of those that are edges.
std::optional<cgmath::Point3<double>> IntersectLines(const CandidateLine& a, const CandidateLine& b);

// An Intersection on the first edge record among a's and `second_edge`, or a Guide Point of two guide lines.
Candidate MakeIntersectionCandidate(const cgmath::Point3<double>& point, const CandidateLine& a,
                                    const EdgeHitRecord* second_edge);

// End minus start through the transform's linear part; nothing for an edge that is no longer live.
std::optional<cgmath::Vector3<double>> EdgeDirection(const model::Edge& edge, const cgmath::Affine3<double>& transform);

}  // namespace viewport::detail
