// Draws a closed regular polygon of plain edges around a clicked centre: the circle (24 segments) and the polygon
// (3 to 360 sides, 6 at first), with the radius clicked or typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

class RadialDrawingTool : public PointingGestureTool {
 public:
  enum class Shape { kCircle, kPolygon };

  explicit RadialDrawingTool(Shape shape);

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

 private:
  using Axes = std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>>;

  bool IsPolygon() const { return is_polygon_; }
  void Reset(ToolContext& context) override;
  [[nodiscard]] std::expected<void, ToolError> UpdatePointer(ToolContext& context,
                                                             cgmath::Point2<float> position) override;
  // The shape's in-plane axes at the centre; the polygon turns them so that a vertex points at the pointer.
  Axes ShapeAxes(ToolContext& context) const;
  std::optional<std::vector<cgmath::Point3<double>>> ComputeVertices(ToolContext& context) const;
  void EvaluateTypedRadius();
  ToolResult CommitShape(ToolContext& context);
  std::optional<InferenceReport> CurrentInferenceReport() const override;
  bool TypesSideCount() const;

  bool is_polygon_;
  int32_t segment_count_;
  cgmath::Point2<float> last_pointer_position_{};
  TypedValue typed_;
  viewport::InputPoint pointer_;
  std::optional<viewport::InputPoint> centre_;
  Axes typed_axes_{};
  std::optional<std::vector<cgmath::Point3<double>>> typed_vertices_;
  // Why the typed radius makes no shape, when it is beyond the coordinate range.
  std::string error_;
  uint32_t pending_key_character_ = 0;
  int32_t axis_lock_ = 0;
};

class CircleTool final : public RadialDrawingTool {
 public:
  CircleTool() : RadialDrawingTool(Shape::kCircle) {}
};

class PolygonTool final : public RadialDrawingTool {
 public:
  PolygonTool() : RadialDrawingTool(Shape::kPolygon) {}
};

}  // namespace tools
