// Dollies the camera toward its target by dragging up and away by dragging down; with Shift on a perspective
// camera the drag changes the field of view instead.
#pragma once

#include "tools/NavigationDrag.h"
#include "tools/Tool.h"

namespace tools {

class ZoomTool : public Tool {
 public:
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;

  void StopDrag() { drag_.Stop(); }
  bool IsDragging() const { return drag_.dragging; }

 private:
  // Always the left button.
  NavigationDrag drag_;
};

}  // namespace tools
