// The rotate tool: turns the selection about an axis through a centre. Three clicks give the centre (a drag from
// it sets the axis), the zero direction and the end angle; the angle can be typed in degrees or as a rise:run
// slope. With Ctrl it leaves rotated copies, and a count typed after them makes an array. A value typed after a
// commit revises it within the same undo step. The move tool runs one of these for its rotate grips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "tools/ClickTracker.h"
#include "tools/CopyArray.h"
#include "tools/Tool.h"
#include "tools/TransformPreview.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace tools {

class RotateTool final : public Tool {
 public:
  enum class Step : int32_t {
    kCenter = 0,
    kReference = 1,
    kAngle = 2,
    // Committed; a typed angle or count revises the commit.
    kFinished = 3,
  };

  void Deactivate(ToolContext& context) override { Reset(context.view, false); }
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override { PassesContextCheck(context); }
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view MeasurementLabel() const override { return "Angle"; }
  std::string MeasurementValue() const override;
  bool IsCopyMode() const override { return copy_; }
  MeasurementBox MeasurementState() const override;
  bool IsTyping() const override { return !typed_.IsEmpty(); }
  ToolResult OnCharacter(ToolContext& context, uint32_t code_point) override;
  void Cancel(ToolContext& context, CancelReason) override { Reset(context.view, false); }
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  // For an embedding tool: starts a rotation of the selection by dragging from `reference` about `axis` through
  // `centre` (world), pressed at `position`. False when there is nothing to turn or the frame is degenerate.
  std::expected<bool, ToolError> BeginGripDrag(ToolContext& context, const cgmath::Point3<double>& centre,
                                               const cgmath::Vector3<double>& axis,
                                               const cgmath::Point3<double>& reference, cgmath::Point2<float> position);
  // A centre is placed or a rotation is under way or finished.
  bool IsEngaged() const { return step_ != Step::kCenter || centre_.has_value(); }
  bool IsFinished() const { return step_ == Step::kFinished; }
  void Reset(viewport::ToolView& view, bool keep_locks);

  Step GetStep() const { return step_; }
  double Angle() const { return angle_; }
  const cgmath::Vector3<double>& Axis() const { return axis_; }

 private:
  // False, after a full reset, once the targets' context or selection changed under the tool.
  bool PassesContextCheck(ToolContext& context);
  [[nodiscard]] ToolVoidResult TrackPointer(ToolContext& context, cgmath::Point2<float> position, Modifiers modifiers);
  cgmath::Vector3<double> AutoAxis(const ToolContext& context) const;
  std::expected<bool, ToolError> PlaceCenter(ToolContext& context);
  double ProtractorRadius(const viewport::ToolView& view) const;
  ToolResult ConsumedWithInference() const;

  // Values and commits (RotateToolApply.cpp).
  bool ParseTypedValue();
  ToolResult Apply(ToolContext& context);
  cgmath::Affine3<double> CopyTransform(const cgmath::Point3<double>& centre, const cgmath::Vector3<double>& axis,
                                        double angle, const CopyArray& array, uint64_t k) const;

  Step step_ = Step::kCenter;
  viewport::InputPoint input_;
  std::vector<model::DrawingElement> copies_;
  std::optional<cgmath::Point3<double>> centre_;
  std::optional<cgmath::Point3<double>> current_;
  cgmath::Vector3<double> axis_{0, 0, 1};
  cgmath::Vector3<double> reference_direction_{1, 0, 0};
  std::optional<cgmath::Point3<double>> committed_centre_;
  cgmath::Vector3<double> committed_axis_{0, 0, 1};
  // Set by an arrow key, which lock_key_ remembers so that the same key unlocks it.
  std::optional<cgmath::Vector3<double>> locked_axis_;
  Key lock_key_ = Key::kNone;
  bool plane_lock_ = false;
  std::optional<cgmath::Point3<double>> plane_point_;
  ClickTracker clicks_;
  cgmath::Point2<float> last_pointer_{};
  bool grip_drag_ = false;
  bool copy_ = false;
  bool value_valid_ = true;
  double angle_ = 0;
  double committed_angle_ = 0;
  // A typed value continues the direction of the rotation shown when typing began.
  double typing_sign_ = 1;
  CopyArray pending_array_;
  CopyArray applied_array_;
  TypedValue typed_;
  std::string message_;
  TransformPreview preview_;
};

}  // namespace tools
