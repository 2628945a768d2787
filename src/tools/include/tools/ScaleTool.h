// The scale tool: scales the selection by dragging a grip of the box around it, or by typed factors, percentages
// or target sizes. Corner grips scale uniformly, edge and face grips along their axes (Shift swaps the two), Ctrl
// scales about the centre instead of the opposite grip, and Alt leaves scaled copies, which a typed count then
// turns into an array within the same undo step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "tools/ClickTracker.h"
#include "tools/Tool.h"
#include "tools/TransformPreview.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

class ScaleTool final : public Tool {
 public:
  enum class State : int32_t {
    kChoosingGrip = 0,
    kScaling = 1,
    // Committed; typed factors or a count revise the commit.
    kFinished = 2,
  };
  using Factors = std::array<double, 3>;

  void Deactivate(ToolContext& context) override { Reset(context.view); }
  void Suspend(ToolContext&) override { clicks_.Reset(); }
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override { return "Scale"; }
  std::string MeasurementValue() const override;
  bool IsCopyMode() const override { return copy_; }
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override { return !typed_.IsEmpty(); }
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  void Cancel(ToolContext& context, CancelReason) override { Reset(context.view); }
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  State GetState() const { return state_; }
  const Factors& GetScale() const { return scale_; }
  // Grip positions in box units: each coordinate -1, 0 or +1 (minimum side, middle, maximum side).
  const std::vector<cgmath::Point3<double>>& Grips() const { return grips_; }
  // Where grip `index` stands in the world.
  cgmath::Point3<double> GripPoint(size_t index) const;

 private:
  void Reset(viewport::ToolView& view);
  bool RefreshTarget(ToolContext& context);
  void UpdatePointer(ToolContext& context, cgmath::Point2<float> position);
  int32_t HitGrip(const viewport::ToolView& view, cgmath::Point2<float> position) const;
  bool IsFlat(int axis) const;
  bool IsCornerGrip() const;
  bool IsUniform() const;
  std::vector<int> GripAxes() const;
  // The world map that scales by `factors` along the box's axes about the anchor.
  cgmath::Affine3<double> ScaleTransform(const Factors& factors) const;
  std::optional<std::vector<Factors>> CopyFactors(uint64_t count, bool divide) const;
  bool ParseTyped();
  std::string FactorText() const;
  ToolResult Commit(ToolContext& context);

  TransformPreview preview_;
  std::vector<model::DrawingElement> created_copies_;
  bool copy_ = false;
  uint64_t working_count_ = 1;
  bool working_divide_ = false;
  uint64_t committed_count_ = 1;
  bool committed_divide_ = false;
  std::vector<cgmath::Point3<double>> grips_;
  cgmath::Point3<double> chosen_grip_{};
  Factors scale_{1, 1, 1};
  Factors last_scale_{1, 1, 1};
  ClickTracker clicks_;
  cgmath::Point2<float> last_pointer_{};
  viewport::InputPoint input_;
  int32_t hovered_grip_ = -1;
  State state_ = State::kChoosingGrip;
  bool press_began_gesture_ = false;
  bool center_ = false;
  bool uniform_toggle_ = false;
  TypedValue typed_;
  bool typed_valid_ = true;
  std::string message_;
};

}  // namespace tools
