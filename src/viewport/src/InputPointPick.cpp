// The input point's picks: bind the view, then solve.
#include <optional>
#include <utility>

#include "detail/InferenceSolve.h"
#include "detail/InputPointData.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace viewport {

namespace {

// Runs every kind of point pick through SolveInto, which clears the point, binds the view to the
// path and stores what the solver returns. The entry points differ only in the reference, the
// optional plane and the free plane they pass on. The only error that comes back is the one from
// binding.
std::expected<void, ViewportError> SolveInto(InputPoint& point, ToolView& view, const model::InstancePath& path,
                                             cgmath::Point2<float> screen_point, const InputPoint& reference,
                                             const std::optional<cgmath::Plane3<double>>& plane,
                                             detail::FreePlane free_plane = detail::FreePlane::kThroughReference) {
  // Clearing comes first, so a failed bind does not leave the previous pick in the point. It also
  // means `reference` must be a different object from `point`, or the solver would read cleared
  // data.
  point.Clear();
  const auto scene = view.Bind(path);
  if (!scene) return std::unexpected(scene.error());
  point.TakeData(detail::SolveInference(view, **scene, view.GetInferenceState(), path, screen_point, reference, plane,
                                        free_plane));
  return {};
}

}  // namespace

std::expected<void, ViewportError> InputPoint::Pick(ToolView& view, const model::InstancePath& path,
                                                    cgmath::Point2<float> screen_point) {
  // A fresh reference makes this pick independent of earlier ones; the temporary lives until
  // PickFrom returns.
  return PickFrom(view, path, screen_point, InputPoint{});
}

std::expected<void, ViewportError> InputPoint::PickFrom(ToolView& view, const model::InstancePath& path,
                                                        cgmath::Point2<float> screen_point,
                                                        const InputPoint& reference) {
  return SolveInto(*this, view, path, screen_point, reference, std::nullopt);
}

std::expected<void, ViewportError> InputPoint::PickOverGround(ToolView& view, const model::InstancePath& path,
                                                              cgmath::Point2<float> screen_point,
                                                              const InputPoint& reference) {
  // The one pick that replaces the default free plane, kThroughReference.
  return SolveInto(*this, view, path, screen_point, reference, std::nullopt, detail::FreePlane::kGround);
}

std::expected<void, ViewportError> InputPoint::PickOnPlane(ToolView& view, const model::InstancePath& path,
                                                           cgmath::Point2<float> screen_point,
                                                           const InputPoint& reference,
                                                           const cgmath::Plane3<double>& plane) {
  return SolveInto(*this, view, path, screen_point, reference, plane);
}

}  // namespace viewport
