// Slides the camera parallel to the view so that the scene at the target's depth follows the pointer.
#pragma once

#include "tools/NavigationDrag.h"
#include "tools/Tool.h"

namespace tools {

// Keeps one drag as its whole state, shared by the handlers for both buttons. No camera is stored
// between events; each handler receives a context instead.
class PanTool : public Tool {
 public:
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnMiddleButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnMiddleButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;

  bool IsDragging() const { return drag_.dragging; }

 private:
  // Remembers which button began the drag: in a middle drag (1), Release(0) returns unconsumed and
  // the drag goes on, while Release(1) ends it. Stop ends it whatever the button.
  NavigationDrag drag_;
};

}  // namespace tools
