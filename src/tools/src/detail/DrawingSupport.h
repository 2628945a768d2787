// What the line, rectangle, circle, polygon, arc and freehand tools share: results with their inference report, the
// overlay colours, adding a chain of world-space edges to the active context and keeping a pointer on a drawing
// plane.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "drawing/OverlayCommand.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"
#include "tools/ToolContext.h"
#include "tools/ToolResult.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace tools::detail {

inline constexpr drawing::OverlayColor kRedAxisColor{0.85f, 0.1f, 0.1f, 1};
inline constexpr drawing::OverlayColor kGreenAxisColor{0.1f, 0.65f, 0.15f, 1};
inline constexpr drawing::OverlayColor kBlueAxisColor{0.1f, 0.25f, 0.9f, 1};
inline constexpr drawing::OverlayColor kPerpendicularColor{0.78f, 0.1f, 0.72f, 1};
inline constexpr drawing::OverlayColor kNeutralColor{0.1f, 0.1f, 0.1f, 1};
inline constexpr float kAxisLineWidth = 3;
// The element the next click of the eraser or a solid tool would affect.
inline constexpr drawing::OverlayColor kNextTargetColor{0.1f, 0.35f, 1.0f, 1.0f};
inline constexpr float kNextTargetLineWidth = 3;
inline constexpr int32_t kSolidLineStyle = 0;
inline constexpr float kNeutralLineWidth = 1.5f;

// The colour of an axis lock kind (1 red, 2 green, 3 blue); none for any other kind.
std::optional<drawing::OverlayColor> AxisLockColor(int32_t kind);

// The report of a valid point: its inference types and position.
std::optional<InferenceReport> PointReport(const viewport::InputPoint& point);
InferenceReport TypedReport(const cgmath::Point3<double>& position);

// A copy of `point` that holds on to it (inferred from then on when it was valid).
viewport::InputPoint HeldCopy(const viewport::InputPoint& point);

// A consumed effect carrying `report`.
ToolResult ConsumedWith(std::optional<InferenceReport> report);

model::Model& ModelOf(const ToolContext& context);
// The path of the active editing context; only called while the context carries a document.
const model::InstancePath& ActivePath(const ToolContext& context);

// Adds the edges between consecutive world-space points (and from the last back to the first when `closed`) to
// the entities of `path`, mapped into its frame, each making the faces it closes.
[[nodiscard]] std::expected<void, model::ModelError> AddWorldEdges(const model::ModelOperation& operation,
                                                                   const model::InstancePath& path,
                                                                   std::span<const cgmath::Point3<double>> points,
                                                                   bool closed);

// Adds the world-space points as one open polyline curve to the entities of `path`, mapped into its frame.
[[nodiscard]] std::expected<void, model::ModelError> AddWorldCurve(const model::ModelOperation& operation,
                                                                   const model::InstancePath& path,
                                                                   std::span<const cgmath::Point3<double>> points);

// The colour and width of a rubber band from a start point to `pointer`: the axis the pointer snapped to (or the
// perpendicular, when `perpendicular` counts), else the view's lock `lock`, else neutral.
std::pair<drawing::OverlayColor, float> RubberBandStyle(const viewport::InputPoint& pointer, int32_t lock,
                                                        bool perpendicular);

// Whether `point` lies within 1e-9 of the plane through `origin` with unit normal `normal`.
bool LiesOnPlane(const cgmath::Point3<double>& point, const cgmath::Point3<double>& origin,
                 const cgmath::Vector3<double>& normal);

// Where the pick ray through `pixel` meets the plane through `origin` with unit normal `normal`: nothing when the
// ray runs parallel to it (within 1e-12) or meets it behind the eye.
[[nodiscard]] std::expected<std::optional<cgmath::Point3<double>>, viewport::ViewportError> PickRayOnPlane(
    const viewport::ToolView& view, cgmath::Point2<float> pixel, const cgmath::Point3<double>& origin,
    const cgmath::Vector3<double>& normal);

// Keeps the pointer point on the plane through `origin` with normal `normal` for the shape tools: a point off the
// plane is picked again without a reference and, when `may_stand_off` does not accept it, replaced by the pick
// ray's crossing with the plane (or cleared when there is none).
template <typename StandOff>
[[nodiscard]] std::expected<void, viewport::ViewportError> KeepPointerOnPlane(
    viewport::ToolView& view, const model::InstancePath& path, cgmath::Point2<float> pixel,
    viewport::InputPoint& pointer, const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& normal,
    StandOff&& may_stand_off) {
  if (pointer.IsValid() && LiesOnPlane(pointer.Position(), origin, normal)) return {};
  if (auto picked = pointer.Pick(view, path, pixel); !picked) return picked;
  if (pointer.IsValid() && LiesOnPlane(pointer.Position(), origin, normal)) return {};
  if (may_stand_off(pointer)) return {};
  auto crossing = PickRayOnPlane(view, pixel, origin, normal);
  if (!crossing) return std::unexpected(std::move(crossing.error()));
  pointer.Clear();
  if (*crossing) pointer = viewport::InputPoint::InputPointAt(**crossing);
  return {};
}

}  // namespace tools::detail
