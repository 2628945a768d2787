// Draws a rectangle of four edges on a drawing plane from a first corner (or its centre) and an opposite corner, or
// a typed width and depth; a size typed right after a rectangle replaces it in the same undo step.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

class RectangleTool final : public PointingGestureTool {
 public:
  // p0 is the origin corner; p1 = p0 + width side, p2 = p1 + depth side, p3 = p0 + depth side.
  using Corners = std::array<cgmath::Point3<double>, 4>;

  RectangleTool();

  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  ToolResult OnCharacter(ToolContext& context, uint32_t character) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  // Sides at p0 equal within 1e-6 of the longer one.
  static bool IsSquare(const Corners& corners);

 private:
  void Reset(ToolContext& context) override;
  [[nodiscard]] std::expected<void, ToolError> UpdatePointer(ToolContext& context,
                                                             cgmath::Point2<float> position) override;
  // The in-plane axes of the rectangle at the first corner.
  std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> PlaneAxes(ToolContext& context) const;
  std::optional<Corners> ComputeRectangle(ToolContext& context) const;
  void EvaluateTypedSize();
  ToolResult CommitRectangle(ToolContext& context);
  std::optional<InferenceReport> CurrentInferenceReport() const override;

  cgmath::Point2<float> last_pointer_position_{};
  TypedValue typed_;
  std::string error_;
  viewport::InputPoint pointer_;
  std::optional<viewport::InputPoint> first_corner_;
  cgmath::Vector3<double> typed_width_direction_{};
  cgmath::Vector3<double> typed_depth_direction_{};
  std::optional<Corners> typed_rectangle_;
  std::optional<Corners> last_rectangle_;
  std::optional<std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>>> standing_axes_;
  // The axes of the latest pointer update, which the measurement reads.
  std::optional<std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>>> measured_axes_;
  int32_t axis_lock_ = 0;
  bool centre_mode_ = false;
};

}  // namespace tools
