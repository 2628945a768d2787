// Draws a circular arc as one polyline curve: a click at the start, a click at the end, then a click (or a typed
// distance) for the bulge. The arc snaps tangent to the edges at its ends, and a fillet drawn tangent to both edges
// of a corner can be repeated on another corner by double-clicking it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "tools/ArcGeometry.h"
#include "tools/ArcTangents.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

class ArcTool final : public PointingGestureTool {
 public:
  static constexpr int32_t kFewestSegments = 2;
  static constexpr int32_t kMostSegments = 360;

  ArcTool();

  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t character) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  int32_t SegmentCount() const { return segment_count_; }
  // The radius of the last fillet drawn tangent to both edges of a corner; it survives resets.
  std::optional<double> RememberedFilletRadius() const { return fillet_radius_; }

 private:
  void Reset(ToolContext& context) override;
  bool TypesSegmentCount() const;
  bool TypesBulge() const;
  [[nodiscard]] std::expected<void, ToolError> UpdatePointer(ToolContext& context,
                                                             cgmath::Point2<float> position) override;
  // The pointer picks of the end and bulge steps, which also choose the arc's plane and search its inferences.
  [[nodiscard]] std::expected<void, viewport::ViewportError> UpdateEndPointer(ToolContext& context,
                                                                              cgmath::Point2<float> position);
  [[nodiscard]] std::expected<void, viewport::ViewportError> UpdateBulgePointer(ToolContext& context,
                                                                                cgmath::Point2<float> position);
  std::optional<InferenceReport> CurrentInferenceReport() const override;
  std::optional<std::vector<cgmath::Point3<double>>> PreviewPoints() const;
  void EvaluateBulge(ToolContext& context);
  void SetArcPlane(const ArcPlane& plane);
  ToolResult CommitArc(ToolContext& context);
  ToolResult AddArcCurve(ToolContext& context, std::span<const cgmath::Point3<double>> points);
  ToolResult ApplyTypedSegmentCount(ToolContext& context);
  void FindEqualCornerDistance(ToolContext& context, cgmath::Point2<float> position);
  void FindTangent(ToolContext& context, cgmath::Point2<float> position);
  // Whether the tangent circle of `candidate` (centre, radius) also touches an edge of the corner at the other end.
  bool TouchesBothEdges(const TangentCandidate& candidate, const cgmath::Point3<double>& centre, double radius) const;
  ToolResult RepeatFillet(ToolContext& context);
  void SetTooltip(ToolContext& context) const;

  cgmath::Point2<float> last_pointer_position_{};
  TypedValue typed_;
  std::string status_text_;
  // Why the typed bulge makes no arc, when the arc would leave the coordinate range.
  std::string range_error_;
  viewport::InputPoint pointer_;
  std::optional<viewport::InputPoint> start_;
  std::optional<double> fillet_radius_;
  std::vector<ArcPlane> start_planes_;
  std::optional<viewport::InputPoint> end_;
  cgmath::Point3<double> end_position_{};
  cgmath::Point3<double> corner_point_{};
  bool corner_point_active_ = false;
  ArcPlane arc_plane_{{}, {0, 0, 1}};
  ArcPlane committed_plane_{{}, {0, 0, 1}};
  cgmath::Vector3<double> bulge_direction_{};
  std::vector<TangentCandidate> tangent_candidates_;
  cgmath::Point3<double> tangent_point_{};
  bool tangent_active_ = false;
  bool tangent_at_vertex_ = false;
  bool tangent_both_edges_ = false;
  std::optional<cgmath::Point3<double>> typed_bulge_point_;
  int32_t segment_count_ = 24;
  uint32_t pending_sign_ = 0;
};

}  // namespace tools
