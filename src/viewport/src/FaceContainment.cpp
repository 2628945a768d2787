// Whether a point on a face candidate's plane lies inside that face occurrence.
#include <algorithm>
#include <cmath>

#include "detail/Candidate.h"
#include "detail/FaceRayHit.h"
#include "detail/QueryScene.h"
#include "detail/RayQuery.h"

namespace viewport::detail {

bool QueryScene::FaceContainsPoint(const Candidate& face, const cgmath::Point3<double>& point) const {
  if (!face.face || !face.path || !face.normal) return false;
  // A zero normal makes the plane test fail through NaN.
  const cgmath::Vector3<double> n = *face.normal / cgmath::Length(*face.normal);
  const cgmath::Vector3<double> offset = point - face.position;
  if (!(std::abs(cgmath::Dot(offset, n)) <= 1e-9 * std::max(1.0, cgmath::Length(offset)))) return false;

  // A short segment across the plane at the point finds the face occurrences there.
  const RayQuery query{{point + n, -n}, 2};
  for (const uint64_t global : face_index.QueryRay(query)) {
    const FaceHitRecord record = ResolveFace(global);
    if (!(record.element == *face.face) || !(record.path == *face.path)) continue;
    return IntersectRayWithFaceHit(query.ray, record).has_value();
  }
  return false;
}

}  // namespace viewport::detail
