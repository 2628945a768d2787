// The geometry of intersecting faces: faces prepared in target coordinates, where lines and outlines meet them, and
// the intersection that draws only chosen crossings.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "model/ContextOccurrence.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model::detail {

class ModelState;

// One face in the target's coordinates: its plane n·x = offset and a right-handed frame in it.
struct IntersectionFace {
  std::vector<std::vector<cgmath::Point3<double>>> loops;  // outer loop first
  cgmath::Vector3<double> normal;                          // unit Newell normal of the outer loop
  double offset = 0.0;                                     // mean of n·p over the outer loop
  cgmath::Point3<double> anchor;                           // a point of a coarse grid near the face
  double anchored_offset = 0.0;                            // mean of n·(p - anchor) over the outer loop
  cgmath::Vector3<double> x_axis;
  cgmath::Vector3<double> y_axis;
  cgmath::BBox3<double> bounds;  // over every loop point
};

struct IntersectionSegment {
  cgmath::Point3<double> start;
  cgmath::Point3<double> end;
};

// Whether IntersectFacesDrawing draws a segment where two faces cross.
using SegmentFilter = std::function<bool(const IntersectionSegment& segment)>;

// IntersectFaces drawing only the crossing segments that `draws` passes (all when it is empty); the edges it returns
// are those along the drawn segments.
[[nodiscard]] std::expected<std::vector<Edge>, ModelError> IntersectFacesDrawing(const Entities& target,
                                                                                 const ModelOperation& operation,
                                                                                 std::span<const FaceOccurrence> faces,
                                                                                 std::span<const FaceOccurrence> others,
                                                                                 const SegmentFilter& draws);

// Positions start <= end along a line origin + t·direction, and where a cutting face was given, the points each end
// lies at when it is a corner of the face or a crossing of one of its edges with the cutting face's plane.
struct LineInterval {
  double start = 0.0;
  double end = 0.0;
  std::optional<cgmath::Point3<double>> start_at;
  std::optional<cgmath::Point3<double>> end_at;
};

// One record per occurrence, empty for a face with no loop, fewer than three outer points or no normal. Code 0
// "an intersected face belongs to another model or is deleted" for a face of another model or a dead one; code 2
// "an intersected face has an unsupported transform" for a transform that is not finite and invertible.
[[nodiscard]] std::expected<std::vector<std::optional<IntersectionFace>>, ModelError> CollectIntersectionFaces(
    const std::shared_ptr<ModelState>& state, std::span<const FaceOccurrence> occurrences);

// The ascending, disjoint intervals where the line (a unit direction in the face's plane) lies inside the face or on
// its boundary. With a cutting face, whose plane meets the face's along the line, the ends carry their points.
[[nodiscard]] std::vector<LineInterval> LineIntervalsInFace(const IntersectionFace& face,
                                                            const cgmath::Point3<double>& origin,
                                                            const cgmath::Vector3<double>& direction,
                                                            const IntersectionFace* cutting);

// Appends the parts of the loops' edges that lie inside or on `face`.
void ClipLoopsToFace(std::span<const std::vector<cgmath::Point3<double>>> loops, const IntersectionFace& face,
                     std::vector<IntersectionSegment>& segments);

// Appends the segments along which two prepared faces cross, clipped to both, or for coplanar faces each one's
// outline inside the other. True when the faces are coplanar and gave a segment.
[[nodiscard]] bool IntersectFacePair(const IntersectionFace& a, const IntersectionFace& b,
                                     std::vector<IntersectionSegment>& segments);

}  // namespace model::detail
