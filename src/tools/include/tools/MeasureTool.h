// The measure tool: measures between two snapped points and makes guides. Started on a point it places a guide
// point, started on an edge a guide line parallel to it, at the pointer's offset or a typed one; a double click on
// an edge puts a guide on the edge itself. A length typed after a guide moves it within the same undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "model/Edge.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

// Where a guide goes, in the world: at origin + offset_direction × offset, a point when line_direction is zero.
struct GuidePlacement {
  cgmath::Point3<double> origin{};
  cgmath::Vector3<double> offset_direction{};
  cgmath::Vector3<double> line_direction{};
  double offset = 0;
};

// The unit direction of the edge `point` snapped to, else of the first line it lies on, in the world; nothing
// off both.
std::optional<cgmath::Vector3<double>> GuideDirectionAt(const viewport::InputPoint& point);

class MeasureTool final : public GestureTool {
 public:
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override { return !typed_.IsEmpty() && (adjusting_ || start_.has_value()); }
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  bool IsAdjusting() const { return adjusting_; }
  bool IsFinished() const { return finished_; }

 private:
  void Reset(viewport::ToolView& view);
  void Reset(ToolContext& context) override { Reset(context.view); }
  [[nodiscard]] ToolVoidResult UpdatePointer(ToolContext& context, cgmath::Point2<float> position);
  void UpdateTooltip(viewport::ToolView& view) const;
  bool MakesGuide() const { return guides_on_ && (start_on_point_ || edge_direction_.has_value()); }
  std::optional<GuidePlacement> PendingGuide() const;
  std::optional<cgmath::Vector3<double>> FallbackOffsetDirection() const;
  ToolResult FinishClick(ToolContext& context, bool double_click);
  ToolResult HoldMeasurement(ToolContext& context);
  ToolResult CreateGuide(ToolContext& context, const GuidePlacement& placement, bool amend);
  ToolResult ConsumedWithInference() const;

  viewport::InputPoint current_;
  std::optional<viewport::InputPoint> start_;
  units::UnitSettings value_units_;
  TypedValue typed_;
  std::optional<model::Edge> start_edge_;
  std::optional<cgmath::Vector3<double>> edge_direction_;
  bool start_on_point_ = false;
  GuidePlacement last_guide_;
  bool adjusting_ = false;
  bool press_set_start_ = false;
  bool finished_ = false;
  bool guides_on_ = true;
};

}  // namespace tools
