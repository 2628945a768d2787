// What the drawing tools share: inference reports, overlay colours, adding world-space edges and curves, plane tests.
#include "detail/DrawingSupport.h"

#include <array>
#include <cmath>
#include <utility>

#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "viewport/InferenceType.h"

namespace tools::detail {

std::optional<drawing::OverlayColor> AxisLockColor(int32_t kind) {
  switch (kind) {
    case 1:
      return kRedAxisColor;
    case 2:
      return kGreenAxisColor;
    case 3:
      return kBlueAxisColor;
    default:
      return std::nullopt;
  }
}

std::optional<InferenceReport> PointReport(const viewport::InputPoint& point) {
  if (!point.IsValid()) return std::nullopt;
  return InferenceReport{point.InferenceTypes(), point.Position()};
}

// The list of inference types is empty, so the report carries the position alone.
InferenceReport TypedReport(const cgmath::Point3<double>& position) {
  return InferenceReport{{}, position};
}

viewport::InputPoint HeldCopy(const viewport::InputPoint& point) {
  viewport::InputPoint copy;
  copy.CopyFrom(point);
  return copy;
}

ToolResult ConsumedWith(std::optional<InferenceReport> report) {
  return ToolEffect(true, std::nullopt, std::move(report));
}

// The document is dereferenced unchecked, so, as with ActivePath, the context must carry one.
model::Model& ModelOf(const ToolContext& context) {
  return context.document->model;
}

const model::InstancePath& ActivePath(const ToolContext& context) {
  return context.document->path;
}

std::expected<void, model::ModelError> AddWorldEdges(const model::ModelOperation& operation,
                                                     const model::InstancePath& path,
                                                     std::span<const cgmath::Point3<double>> points, bool closed) {
  // The path's transformation leads from its own frame to the world, hence the inverse: in a
  // context moved by 10 along x, world x 12 becomes local x 2.
  const cgmath::Affine3<double> to_local = path.GetTransformation().Inverse();
  const model::Entities entities = path.GetEntities();
  const size_t count = closed ? points.size() : points.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    const cgmath::Point3<double> start = to_local.TransformPoint(points[i]);
    // The modulo matters only for a closed chain: with four points, the edge at index 3 runs from
    // point 3 back to point 0. An open chain stops at index 2.
    const cgmath::Point3<double> end = to_local.TransformPoint(points[(i + 1) % points.size()]);
    auto added = entities.AddEdge(operation, start, end, std::nullopt, model::FaceFill{.fill = true});
    // The first refusal ends the chain. Edges added before it are not removed here, so the caller
    // must deal with them through its operation.
    if (!added) return std::unexpected(std::move(added.error()));
  }
  return {};
}

std::expected<void, model::ModelError> AddWorldCurve(const model::ModelOperation& operation,
                                                     const model::InstancePath& path,
                                                     std::span<const cgmath::Point3<double>> points) {
  const cgmath::Affine3<double> to_local = path.GetTransformation().Inverse();
  std::vector<cgmath::Point3<double>> local;
  local.reserve(points.size());
  for (const cgmath::Point3<double>& point : points) local.push_back(to_local.TransformPoint(point));
  // All points go in with a single call, unlike AddWorldEdges, which adds edge by edge.
  auto added = path.GetEntities().AddCurve(operation, local, false, model::FaceFill{.fill = true});
  if (!added) return std::unexpected(std::move(added.error()));
  return {};
}

std::pair<drawing::OverlayColor, float> RubberBandStyle(const viewport::InputPoint& pointer, int32_t lock,
                                                        bool perpendicular) {
  using viewport::InferenceType;
  constexpr std::array<std::pair<InferenceType, drawing::OverlayColor>, 3> kAxisColors{{
      {InferenceType::OnRedAxis, kRedAxisColor},
      {InferenceType::OnGreenAxis, kGreenAxisColor},
      {InferenceType::OnBlueAxis, kBlueAxisColor},
  }};
  // What the pointer snapped to outranks the lock: with lock 1 (red) and a pointer on the blue
  // axis, the band is blue.
  for (const auto& [type, color] : kAxisColors) {
    if (pointer.HasInferenceType(static_cast<int32_t>(type))) return {color, kAxisLineWidth};
  }
  if (perpendicular) {
    // Lock 5 counts as perpendicular only when the caller asks for it. Otherwise it reaches
    // AxisLockColor, which has no colour for it, and the band turns out neutral.
    if (pointer.HasInferenceType(static_cast<int32_t>(InferenceType::PerpendicularToEdge)) || lock == 5) {
      return {kPerpendicularColor, kAxisLineWidth};
    }
  }
  if (const auto color = AxisLockColor(lock)) return {*color, kAxisLineWidth};
  return {kNeutralColor, kNeutralLineWidth};
}

// The dot product is a distance only for a unit normal; a normal of length 2 would halve the
// tolerance.
bool LiesOnPlane(const cgmath::Point3<double>& point, const cgmath::Point3<double>& origin,
                 const cgmath::Vector3<double>& normal) {
  return std::abs(cgmath::Dot(normal, point - origin)) <= 1e-9;
}

// Callers must tell two failures apart: an error means there was no pick ray, while an empty
// optional means the ray was fine but does not reach the plane.
std::expected<std::optional<cgmath::Point3<double>>, viewport::ViewportError> PickRayOnPlane(
    const viewport::ToolView& view, cgmath::Point2<float> pixel, const cgmath::Point3<double>& origin,
    const cgmath::Vector3<double>& normal) {
  auto ray = view.PickRay(pixel);
  if (!ray) return std::unexpected(std::move(ray.error()));
  const double facing = cgmath::Dot(ray->direction, normal);
  // Also keeps the division below away from a divisor near zero.
  if (std::abs(facing) <= 1e-12) return std::nullopt;
  // With the ray starting at z 10, direction z -1 and the plane z = 0 with its normal up, this is
  // -10 / -1 = 10.
  const double t = cgmath::Dot(origin - ray->origin, normal) / facing;
  // Zero passes, so a ray that starts on the plane returns its own origin.
  if (t < 0) return std::nullopt;
  return ray->origin + t * ray->direction;
}

}  // namespace tools::detail
