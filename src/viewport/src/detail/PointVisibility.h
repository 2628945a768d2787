// Whether the camera sees a model point or a face of the query scene hides it.
#pragma once

#include <optional>
#include <vector>

#include "detail/QueryOccurrence.h"
#include "detail/QueryScene.h"
#include "detail/ViewFilter.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"

namespace viewport::detail {

// A face that hid an earlier point, kept in world coordinates with the planes that clipped it.
struct OccluderFace {
  std::vector<std::vector<cgmath::Point3<double>>> loops;
  std::vector<ClipPlane> clip_planes;
};

// One sequence of visibility tests over one scene and view. Its cache of the faces that hid recent points, most
// recently useful first, only speeds up later tests; it never changes an answer.
class PointVisibilityTester {
 public:
  static constexpr size_t kCachedOccluders = 8;

  PointVisibilityTester(const ViewFilter& view, const QueryScene& scene) : view_(view), scene_(scene) {}

  // The point projects, is not cut away by the section planes along `path` (while section cuts are shown), and,
  // in the shaded style, no shown face lies in front of it beyond a tolerance of 1e-7 of its distance.
  [[nodiscard]] bool IsVisible(const cgmath::Point3<double>& point, const std::optional<model::InstancePath>& path);

  const std::vector<OccluderFace>& CachedOccluders() const { return occluders_; }

 private:
  const ViewFilter& view_;
  const QueryScene& scene_;
  std::vector<OccluderFace> occluders_;
};

// A fresh tester used once.
[[nodiscard]] bool IsPointVisible(const ViewFilter& view, const QueryScene& scene, const cgmath::Point3<double>& point,
                                  const std::optional<model::InstancePath>& path);

}  // namespace viewport::detail
