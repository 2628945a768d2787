// Draws chains of straight edges: each click (or typed length or point) adds one edge from the previous point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/cgmath/Point.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

// Carries one drawing gesture from event to event, with the end of the next edge coming either
// from the snapped pointer or from typed text. Start, typed end and chain origin are each
// optional, so a stage not yet reached is told apart from a real point.
class LineTool final : public PointingGestureTool {
 public:
  LineTool();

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

 private:
  void Reset(ToolContext& context) override;
  [[nodiscard]] std::expected<void, ToolError> UpdatePointer(ToolContext& context,
                                                             cgmath::Point2<float> position) override;
  void EvaluateTypedText(ToolContext& context);
  ToolResult CommitSegment(ToolContext& context);
  std::optional<InferenceReport> CurrentInferenceReport() const override;

  cgmath::Point2<float> last_pointer_position_{};
  TypedValue typed_;
  std::string error_;
  viewport::InputPoint pointer_;
  std::optional<viewport::InputPoint> start_;
  std::optional<cgmath::Point3<double>> chain_origin_;
  cgmath::Vector3<double> typed_direction_{};
  // Empty means no typed end; a default point could not say so, since (0, 0, 0) is a valid place
  // to draw to.
  std::optional<cgmath::Point3<double>> typed_end_;
  // Passed by reference to the lock key helpers, which set it while a lock taken through Shift is
  // held. The lock itself lives in the view and is shared with other tools.
  bool shift_lock_ = false;
};

}  // namespace tools
