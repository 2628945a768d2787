// Point visibility: projection, section planes along a path, and occlusion by the scene's faces.
#include "detail/PointVisibility.h"

#include <algorithm>

#include "detail/FaceRayHit.h"
#include "detail/RayQuery.h"
#include "model/SectionPlaneOccurrence.h"

namespace viewport::detail {
namespace {

// The sight ray toward `point`: from the eye for a perspective camera, from the point's foot on the eye plane for
// a parallel one.
cgmath::Point3<double> SightOrigin(const camera::Camera& camera, const cgmath::Point3<double>& point) {
  if (camera.IsPerspective()) return camera.Eye();
  const cgmath::Vector3<double> view = camera.Target() - camera.Eye();
  const cgmath::Vector3<double> forward = view / cgmath::Length(view);
  // Takes away the part of the offset that runs along the view. With the eye at (0, 0, 0) looking
  // along +x, the point (5, 2, 0) gives the origin (0, 2, 0).
  return point - forward * cgmath::Dot(forward, point - camera.Eye());
}

}  // namespace

// The tests run in turn and the first failure ends them: projection, section planes along the
// path, then covering faces. A call may reorder or refill occluders_, so two threads must not
// share one tester.
bool PointVisibilityTester::IsVisible(const cgmath::Point3<double>& point,
                                      const std::optional<model::InstancePath>& path) {
  if (!view_.ProjectWithDepth(point).valid) return false;
  if (path && scene_.section_cuts_shown) {
    for (const model::SectionPlaneOccurrence& plane :
         model::CollectSectionPlanes(scene_.root_path.GetEntities(), *path)) {
      const ClipPlane clip{plane.point, plane.normal};
      if (IsClippedByPlanes({&clip, 1}, point)) return false;
    }
  }
  // Faces hide points only in the shaded style. In any other style a point that got this far is
  // visible.
  if (view_.face_style != kFaceStyleShaded) return true;

  const cgmath::Point3<double> origin = SightOrigin(view_.camera, point);
  const double distance = cgmath::Distance(point, origin);
  const cgmath::Ray<double> sight{origin, (point - origin) / distance};
  // Keeps a face that the point itself lies on from hiding it through rounding. The margin grows
  // with distance but never falls below 1e-7: at a distance of 5000 it is 0.0005.
  const double tolerance = std::max(distance, 1.0) * 1e-7;
  const auto hides = [&](const std::vector<std::vector<cgmath::Point3<double>>>& loops,
                         const std::vector<ClipPlane>& planes) {
    double t = 0;
    return IntersectRayWithFace(sight, loops, planes, &t) && distance > t + tolerance;
  };

  for (size_t k = 0; k < occluders_.size(); ++k) {
    if (hides(occluders_[k].loops, occluders_[k].clip_planes)) {
      // Moves the face that hid this point to the front, as points tested in a row are often
      // hidden by the same one. If the third of A, B, C hides it, the order becomes C, A, B.
      std::rotate(occluders_.begin(), occluders_.begin() + static_cast<ptrdiff_t>(k),
                  occluders_.begin() + static_cast<ptrdiff_t>(k) + 1);
      return false;
    }
  }
  for (const uint64_t global : scene_.face_index.QueryRay({sight, distance})) {
    FaceHitRecord face = scene_.ResolveFace(global);
    // Path visibility is checked before a face is cached and not again when it is reused, so the
    // cached faces hold only while the view and scene stay unchanged.
    if (!hides(face.world_loops, face.clip_planes) || !view_.IsPathVisible(face.path)) continue;
    // The last entry is the one that has gone longest without hiding a point, so it makes room for
    // the new face.
    if (occluders_.size() == kCachedOccluders) occluders_.pop_back();
    occluders_.insert(occluders_.begin(), {std::move(face.world_loops), std::move(face.clip_planes)});
    return false;
  }
  return true;
}

bool IsPointVisible(const ViewFilter& view, const QueryScene& scene, const cgmath::Point3<double>& point,
                    const std::optional<model::InstancePath>& path) {
  return PointVisibilityTester(view, scene).IsVisible(point, path);
}

}  // namespace viewport::detail
