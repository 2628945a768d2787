// Orbits the camera about the geometry under the pointer: a turntable about the blue axis, Shift to pan and Ctrl
// to rotate freely. The session also pushes it as a temporary tool for a middle-button drag.
#pragma once

#include "foundation/camera/Camera.h"
#include "tools/NavigationDrag.h"
#include "tools/OrbitMotion.h"
#include "tools/Tool.h"

namespace tools {

class OrbitTool : public Tool {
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

  // Starts a drag with `button` (0 left, 1 middle), first moving the target along the line of sight to the depth
  // of the geometry under the pointer, so that the orbit turns about it without the view jumping. False for a
  // pointer that is not finite.
  bool BeginDrag(ToolContext& context, cgmath::Point2<float> pointer, int button);
  void StopDrag() { drag_.Stop(); }
  bool IsDragging() const { return drag_.dragging; }
  // The camera's angles and pivot as the last step left them.
  const OrbitFrame& Frame() const { return frame_; }

 private:
  void CaptureCamera(const camera::Camera& camera) { frame_ = CaptureOrbitFrame(camera); }

  NavigationDrag drag_;
  OrbitFrame frame_;
};

}  // namespace tools
