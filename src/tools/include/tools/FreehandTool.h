// Draws a free curve by dragging: the stroke's samples become one polyline curve, which Ctrl/Cmd with "+" or "-"
// makes finer or coarser afterwards within the same undo step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "tools/GestureTool.h"
#include "tools/Tool.h"
#include "viewport/InputPoint.h"

namespace tools {

// Runs on the GestureTool base, which supplies the click tracker and the context stamp.
// Deactivating and cancelling lead to the Reset here, and so does resuming once the stamp no
// longer matches the document.
class FreehandTool final : public GestureTool {
 public:
  FreehandTool();

  // Replaces the base version, which only resets clicks_; the inherited Resume still checks the
  // stamp afterwards.
  void Suspend(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  bool WantsEveryPointerMove() const override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

 private:
  // Can be called with no stroke under way, since the base calls it on every deactivation and
  // cancel.
  void Reset(ToolContext& context) override;
  cgmath::Vector3<double> DrawingPlaneNormal(const model::InstancePath& path) const;
  [[nodiscard]] std::expected<void, ToolError> UpdatePointer(ToolContext& context, cgmath::Point2<float> position);
  void AddSample(ToolContext& context, cgmath::Point2<float> position, bool final_sample);
  void PinEdgeCrossing(ToolContext& context, cgmath::Point2<float> position);
  // An amending commit names the stamp's Revision(), so the stamp has to be refreshed after the
  // commit before it.
  ToolResult CommitCurve(ToolContext& context, bool amend);
  ToolResult AdjustLastCurve(ToolContext& context, Key key);
  ToolResult ConsumedWithReport() const;

  viewport::InputPoint pointer_;
  std::vector<cgmath::Point3<double>> stroke_;
  std::vector<cgmath::Point3<double>> last_curve_;
  std::vector<size_t> pins_;
  viewport::InputPoint last_sample_;
  // Starts as a unit vector, so it has a valid direction before the first stroke.
  cgmath::Vector3<double> plane_normal_{0, 0, 1};
  cgmath::Point2<float> last_pointer_position_{};
  cgmath::Point2<float> last_sample_position_{};
  cgmath::Point2<float> press_position_{};
  std::optional<Key> plane_lock_;
  // Unsigned: subtracting 1 from 0 wraps to the largest value, so test the lower bound before
  // subtracting.
  uint64_t segment_count_ = 0;
  bool drawing_ = false;
  bool last_curve_present_ = false;
};

}  // namespace tools
