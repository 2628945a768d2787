// The dimension tool: adds linear dimensions. Two clicks give the measured points, or one click on an edge takes
// both of its ends; the pointer then pulls the dimension line away from the segment, and a click or a typed offset
// places it in one operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/units/UnitSettings.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

// `offset` without its part along the segment from `start` to `end`, taken in the coordinates `context` places in
// the world, so that a context that scales unevenly keeps the line parallel to the segment there.
cgmath::Vector3<double> PerpendicularOffset(const cgmath::Affine3<double>& context, const cgmath::Point3<double>& start,
                                            const cgmath::Point3<double>& end, const cgmath::Vector3<double>& offset);

class DimensionTool final : public GestureTool {
 public:
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override { return end_ ? "Offset" : "Length"; }
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override { return !typed_.IsEmpty() && end_.has_value(); }
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  bool HasEnd() const { return end_.has_value(); }

 private:
  void Reset(viewport::ToolView& view);
  void Reset(ToolContext& context) override { Reset(context.view); }
  [[nodiscard]] ToolVoidResult UpdatePointer(ToolContext& context, cgmath::Point2<float> position);
  void FollowOffset(const viewport::ToolView& view);
  ToolResult Click(ToolContext& context);
  ToolResult CreateDimension(ToolContext& context, const cgmath::Vector3<double>& offset);
  ToolResult ConsumedWithInference() const;

  viewport::InputPoint current_;
  units::UnitSettings value_units_;
  TypedValue typed_;
  std::optional<cgmath::Point3<double>> start_;
  std::optional<cgmath::Point3<double>> end_;
  viewport::InputPoint start_point_;
  cgmath::Vector3<double> offset_{};
  cgmath::Point2<float> last_pointer_{};
};

}  // namespace tools
