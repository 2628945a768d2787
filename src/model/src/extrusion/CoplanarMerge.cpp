// Joining two coplanar faces that share part of their boundary: the shared stretches and the merged region.
#include "extrusion/detail/CoplanarMerge.h"

#include <algorithm>
#include <cmath>

#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/RegionSelection.h"

namespace model::detail::extrusion {
namespace {

using Point3D = cgmath::Point3<double>;

// Both ends of the `b` edge lie on the infinite line through `c` along the unit `direction`.
bool OnLine(const Point3D& c, const cgmath::Vector3<double>& direction, const Point3D& p, const Point3D& q) {
  return cgmath::Length(cgmath::Cross(p - c, direction)) <= kPlanarTolerance &&
         cgmath::Length(cgmath::Cross(q - c, direction)) <= kPlanarTolerance;
}

void AppendSharedWithEdge(const Point3D& c, const Point3D& next, const PolygonSet& b,
                          std::vector<BoundarySegment>& shared) {
  const double length = cgmath::Distance(c, next);
  if (length <= kPlanarTolerance) return;
  const cgmath::Vector3<double> direction = (next - c) / length;
  for (const std::vector<Point3D>& loop : b) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const Point3D& p = loop[k];
      const Point3D& q = loop[(k + 1) % loop.size()];
      if (!OnLine(c, direction, p, q)) continue;
      const double tp = cgmath::Dot(p - c, direction);
      const double tq = cgmath::Dot(q - c, direction);
      const double lo = std::max(std::min(tp, tq), 0.0);
      const double hi = std::min(std::max(tp, tq), length);
      if (hi - lo > kPlanarTolerance) shared.push_back({c + direction * lo, c + direction * hi});
    }
  }
}

}  // namespace

std::vector<BoundarySegment> SharedBoundarySegments(const PolygonSet& a, const PolygonSet& b) {
  std::vector<BoundarySegment> shared;
  for (const std::vector<Point3D>& loop : a) {
    for (size_t k = 0; k < loop.size(); ++k) AppendSharedWithEdge(loop[k], loop[(k + 1) % loop.size()], b, shared);
  }
  return shared;
}

std::expected<std::optional<PolygonSet>, ModelError> MergeCoplanar(const PolygonSet& a, const PolygonSet& b) {
  const std::optional<Plane> frame_a = FaceFrame(a);
  const std::optional<Plane> frame_b = FaceFrame(b);
  if (!frame_a || !frame_b) return std::nullopt;
  if (!frame_a->Coincides(*frame_b) || cgmath::Dot(frame_a->normal, frame_b->normal) < 0.0) return std::nullopt;
  if (SharedBoundarySegments(a, b).empty() || Overlap(a, b, *frame_a)) return std::nullopt;

  const Plane& plane = *frame_a;
  PolygonSetList regions = SelectRegions(std::vector<PolygonSet>{a, b}, plane, [&](cgmath::Point2<double> p) {
    return PointInFacePolygon(a, plane, p) || PointInFacePolygon(b, plane, p);
  });
  // The plane test lets normals differ by about 4e-5 radians, so the union of faces a tenth of a metre across can lie
  // micrometres off its own plane, where a face may lie a nanometre off at most: such faces stay two.
  if (std::ranges::any_of(regions, LeavesOuterLoopPlane)) return std::nullopt;
  for (const PolygonSet& region : regions) {
    if (auto valid = ValidatePolygon(region); !valid) return std::unexpected(std::move(valid.error()));
  }
  if (regions.size() != 1) {
    return std::unexpected(ModelError::Geometry("extrusion cannot reconstruct a connected coplanar face"));
  }
  return std::move(regions.front());
}

}  // namespace model::detail::extrusion
