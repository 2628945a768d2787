// Moves the axes of a component definition without moving anything in the world: with one component instance
// selected, three clicks give the new origin, a point along the new red axis and a point that fixes the green
// axis. Then the select tool takes over.
//
// Like the select tool it lives beside the session's selection, which it reads and which the tools target below
// the application cannot see.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentInstance.h"
#include "tools/ClickTracker.h"
#include "tools/EditContextStamp.h"
#include "tools/Tool.h"
#include "viewport/InputPoint.h"

namespace tools {

class ChangeAxesTool : public Tool {
 public:
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;

  // 0 waiting for the origin, 1 for the red axis, 2 for the green axis.
  uint64_t Step() const;
  void Reset(ToolContext& context);
  // Whether the gesture still holds: the editing context, the model, the selection and the instance's placement
  // are as the first click left them. A gesture that no longer holds is reset.
  bool Validate(ToolContext& context);

 private:
  [[nodiscard]] ToolVoidResult UpdateInputPoint(ToolContext& context, cgmath::Point2<float> position);
  ToolResult Place(ToolContext& context);
  ToolResult Commit(ToolContext& context, const cgmath::Affine3<double>& axes);

  viewport::InputPoint input_;
  std::optional<viewport::InputPoint> origin_;
  // The instance's definition coordinates to world, at the first click.
  cgmath::Affine3<double> instance_world_;
  std::optional<model::ComponentInstance> instance_;
  // A unit direction in the definition's coordinates.
  cgmath::Vector3<double> red_axis_;
  bool red_axis_set_ = false;
  ClickTracker tracker_;
  EditContextStamp stamp_;
};

}  // namespace tools
