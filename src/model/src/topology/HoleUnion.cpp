// The geometric stage of hole normalisation: pinched holes cut into simple pieces, the union of all pieces, and the
// check that its outlines reproduce the union all along the old hole boundaries.
#include "topology/detail/HoleUnion.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/detail/FaceLoops.h"
#include "core/validation/detail/FaceHoles.h"
#include "derived/detail/SegmentClearance.h"
#include "derived/detail/SplitSegment.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/RegionSelection.h"

namespace model::detail {
namespace {

using Point2 = cgmath::Point2<double>;
using Point3D = cgmath::Point3<double>;

// The tracing check probes the sides of a boundary piece at most this far away.
constexpr double kTraceProbeOffset = 1e-6;

ModelError HoleUnionError(EntityId face, std::string message) {
  return ModelError(ModelError::kGeometry, std::move(message), {face.GetValue()});
}

// Cuts a hole where its walk comes back to a point it passed: each closed detour of three points or more becomes a
// piece of its own, and a spike out and straight back (two points) disappears.
PolygonSet SplitPinchedHole(const std::vector<Point3D>& hole) {
  PolygonSet pieces;
  std::vector<Point3D> path;
  for (const Point3D& point : hole) {
    const auto repeat = std::ranges::find_if(path, [&](const Point3D& p) { return SamePoint(p, point); });
    if (repeat == path.end()) {
      path.push_back(point);
      continue;
    }
    if (path.end() - repeat > 2) pieces.emplace_back(repeat, path.end());
    path.erase(repeat + 1, path.end());
  }
  if (path.size() > 2) pieces.push_back(std::move(path));
  if (pieces.empty()) pieces.push_back(hole);
  return pieces;
}

bool PolygonHolds(const std::vector<Point3D>& polygon, const Plane& frame, const Point2& point) {
  return PointInFacePolygon(std::span(&polygon, 1), frame, point);
}

// Every side of every hole piece, split where another side touches or crosses it; each part is probed on both
// sides, and the outlines must hold a probe exactly when the union does. A pinch the region tracing could not
// follow shows as a part whose sides the outlines do not tell apart.
bool OutlinesTraceTheUnion(const HoleUnion& holes) {
  std::vector<SplitSegment> segments = SplitPolygonSides(holes.hole_pieces);
  const SegmentClearance clearance(segments);
  for (SplitSegment& segment : segments) {
    std::ranges::sort(segment.splits);
    const cgmath::Vector3<double> along = segment.end - segment.start;
    for (size_t k = 1; k < segment.splits.size(); ++k) {
      const Point3D a = segment.start + along * segment.splits[k - 1];
      const Point3D b = segment.start + along * segment.splits[k];
      if (SamePoint(a, b)) continue;
      const Point3D middle = a + (b - a) * 0.5;
      const double offset =
          clearance.QuarterClearance(middle, std::min(cgmath::Distance(a, b) * 0.25, kTraceProbeOffset));
      const Point2 a2 = holes.frame.Project(a);
      const Point2 b2 = holes.frame.Project(b);
      const Point2 m2 = holes.frame.Project(middle);
      const double length = std::hypot(b2.x - a2.x, b2.y - a2.y);
      const Point2 side{-(b2.y - a2.y) / length * offset, (b2.x - a2.x) / length * offset};
      for (const Point2 probe : {Point2{m2.x + side.x, m2.y + side.y}, Point2{m2.x - side.x, m2.y - side.y}}) {
        if (holes.OutlinesCover(probe) != holes.Covers(probe)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool HoleUnion::Covers(const Point2& point) const {
  return std::ranges::any_of(hole_pieces, [&](const PolygonSet& pieces) {
    return std::ranges::count_if(pieces, [&](const auto& piece) { return PolygonHolds(piece, frame, point); }) % 2 == 1;
  });
}

bool HoleUnion::OutlinesCover(const Point2& point) const {
  return std::ranges::any_of(outlines, [&](const auto& outline) { return PolygonHolds(outline, frame, point); });
}

std::expected<std::optional<HoleUnion>, ModelError> UniteFaceHoles(const ModelState& state, EntityId face,
                                                                   uint64_t context) {
  if (!CheckFaceHoles(state, face, context, kStrictHoleMode)) return std::nullopt;

  const PolygonSet loops = FaceLoopPolygons(state, face, cgmath::Affine3<double>());
  HoleUnion holes{MakePolygonFrame(loops), {}, {}};
  for (const std::vector<Point3D>& loop : loops) {
    if (!std::ranges::all_of(loop, [&](const Point3D& p) { return holes.frame.Contains(p); })) {
      return std::unexpected(HoleUnionError(face, "hole normalization requires a planar face"));
    }
  }

  for (size_t h = 1; h < loops.size(); ++h) {
    PolygonSet& pieces = holes.hole_pieces.emplace_back(SplitPinchedHole(loops[h]));
    for (const std::vector<Point3D>& piece : pieces) {
      if (auto valid = extrusion::ValidatePolygon({piece}); !valid) return std::unexpected(std::move(valid.error()));
    }
  }

  auto united = extrusion::SelectValidRegions(holes.hole_pieces, holes.frame,
                                              [&holes](Point2 point) { return holes.Covers(point); });
  if (!united) return std::unexpected(std::move(united.error()));
  if (united->empty() || std::ranges::any_of(*united, [](const PolygonSet& region) { return region.size() != 1; })) {
    return std::unexpected(HoleUnionError(face, "hole normalization would create unsupported islands"));
  }
  for (PolygonSet& region : *united) holes.outlines.push_back(std::move(region.front()));

  if (!OutlinesTraceTheUnion(holes)) {
    return std::unexpected(HoleUnionError(face, "hole normalization cannot trace a hole that pinches at a vertex"));
  }
  return holes;
}

}  // namespace model::detail
