// How the extrude tool reads its distance from the pointer: along the extrusion line, snapped to what the pointer
// finds, held with Shift and kept within the face's limits.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "detail/DrawingSupport.h"
#include "foundation/camera/Camera.h"
#include "foundation/geometry/PolygonNormal.h"
#include "tools/ExtrudeTool.h"
#include "tools/InferenceTests.h"
#include "viewport/InferenceType.h"
#include "viewport/InputPoint.h"

namespace tools {
namespace {

// Beyond about 5.7 degrees from the extrusion line, the pointer ray and the line of sight measure well.
constexpr double kGrazingSine = 0.01;

// The parameter along the line `anchor + t * direction` of its point nearest the ray, or, when the ray or the line
// of sight runs nearly along the line, the vertical pointer travel since the press scaled to the anchor's depth.
double RawExtrusionDistance(const viewport::ToolView& view, const cgmath::Ray<double>& ray,
                            const cgmath::Point3<double>& anchor, const cgmath::Vector3<double>& direction,
                            cgmath::Point2<float> press, cgmath::Point2<float> pointer, double view_sign) {
  const camera::Camera& camera = view.GetCamera();
  const double c = cgmath::Dot(direction, ray.direction);
  const cgmath::Vector3<double> sight = anchor - camera.Eye();
  const double along_sight = cgmath::Dot(cgmath::Normalized(sight), direction);
  if (1 - c * c > kGrazingSine && 1 - along_sight * along_sight > kGrazingSine) {
    const cgmath::Vector3<double> to_origin = ray.origin - anchor;
    return (cgmath::Dot(direction, to_origin) - c * cgmath::Dot(ray.direction, to_origin)) / (1 - c * c);
  }
  const double height = std::max(view.GetSize().height, 1);
  const double per_pixel = 2 * cgmath::Length(sight) * std::tan(camera.FieldOfView() * std::numbers::pi / 360) / height;
  return (press.y - pointer.y) * per_pixel * view_sign;
}

// Whether the face lies parallel to `direction`'s plane, that is its normal runs along `direction`.
bool FaceFacesAlong(const model::Face& face, const cgmath::Affine3<double>& transform,
                    const cgmath::Vector3<double>& direction) {
  const auto loops = face.LoopPolygons(transform);
  if (loops.empty()) return false;
  const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(loops.front());
  return normal && std::abs(cgmath::Dot(*normal, direction)) > 0.999999999;
}

}  // namespace

ToolVoidResult ExtrudeTool::MeasureDistance(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  last_pointer_ = position;
  clicks_.IsDrag(position);
  const auto ray = context.view.PickRay(position);
  if (!ray) return std::unexpected(ToolErrorFromViewportError(ray.error()));
  const double raw =
      RawExtrusionDistance(context.view, *ray, anchor_, direction_, press_position_, position, view_sign_);
  if (resumed_) {
    distance_offset_ = distance_ - raw;
    resumed_ = false;
  }
  // A typed length holds the distance until it is applied or erased.
  if (!typed_.IsEmpty()) return {};
  distance_ = raw + distance_offset_;
  inference_.reset();
  if ((modifiers & kShift) != 0 && locked_distance_) {
    distance_ = *locked_distance_;
  } else if (auto snapped = SnapDistance(context, position); !snapped) {
    return snapped;
  }
  if (axis_ < 0) {
    if (minimum_distance_) distance_ = std::max(distance_, *minimum_distance_);
    if (maximum_distance_) distance_ = std::min(distance_, *maximum_distance_);
  }
  if (std::abs(distance_) > 1e-9) typed_sign_ = distance_ * view_sign_ < 0 ? -1 : 1;
  RefreshPreview(context);
  return {};
}

ToolVoidResult ExtrudeTool::SnapDistance(ToolContext& context, cgmath::Point2<float> position) {
  const model::InstancePath& path = detail::ActivePath(context);
  viewport::InputPoint point;
  if (auto picked = point.Pick(context.view, path, position); !picked) {
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  if (!point.IsValid()) return {};
  bool snaps = HasPointOrEdgeInference(point);
  // A face parallel to the extruded one stops the face on its plane; the extruded face itself only offers its
  // points and edges.
  if (const std::optional<model::Face> face = point.Face(); face && !snaps) {
    const bool own = extruded_face_ && *face == *extruded_face_ && point.LiesInPath(path);
    snaps = !own && FaceFacesAlong(*face, point.FaceTransform().value_or(cgmath::Affine3<double>()), direction_);
  }
  if (!snaps) return {};
  distance_ = cgmath::Dot(point.Position() - anchor_, direction_);
  std::vector<int32_t> types = point.InferenceTypes();
  types.push_back(static_cast<int32_t>(viewport::InferenceType::PerpendicularToFace));
  inference_ = InferenceReport{std::move(types), anchor_ + distance_ * direction_};
  return {};
}

}  // namespace tools
