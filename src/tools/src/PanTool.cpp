// The pan tool's drag, keeping the scene at the target's depth under the pointer.
#include "tools/PanTool.h"

#include <array>

#include "tools/CameraMotion.h"

namespace tools {

namespace {

// Pans the view while the left or middle button is held. A press starts the shared drag state with
// the button's number, each move pans by the pixels since the previous one, and the release passes
// the same number back.
constexpr std::array<KeyHint, 1> kPanHints{{
    {{"SHIFT", "MIDDLE MOUSE"}, "Temporary pan"},
}};

}  // namespace

void PanTool::Deactivate(ToolContext&) {
  drag_.Stop();
}
void PanTool::Suspend(ToolContext&) {
  drag_.Stop();
}
void PanTool::Cancel(ToolContext&, CancelReason) {
  drag_.Stop();
}

ToolStatus PanTool::Status() const {
  // While a drag runs the key hints are left out, as they tell how to start a pan.
  if (drag_.dragging) return {.message = "Drag to pan; release to finish."};
  return {.message = "Drag to pan.", .key_hints = kPanHints};
}

std::string_view PanTool::Instruction() const {
  if (drag_.dragging) return "Drag to pan the view; release to finish.";
  return "Drag to pan the view. Shift+middle mouse temporarily pans from another tool.";
}

ToolResult PanTool::OnLeftButtonDown(ToolContext&, Modifiers, cgmath::Point2<float> position) {
  drag_.Start(position, 0);
  return Consumed();
}

ToolResult PanTool::OnLeftButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return drag_.Release(0);
}

ToolResult PanTool::OnMiddleButtonDown(ToolContext&, Modifiers, cgmath::Point2<float> position) {
  drag_.Start(position, 1);
  return Consumed();
}

ToolResult PanTool::OnMiddleButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return drag_.Release(1);
}

ToolResult PanTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  // A view without height has no scale from pixels to model distance, so the move is refused.
  if (!drag_.dragging || context.view.GetSize().height <= 0) return Unconsumed();
  const double dx = position.x - drag_.last.x;
  const double dy = position.y - drag_.last.y;
  // Advanced before the pan is tried, so a step that could not be applied is not added to the next
  // one.
  drag_.last = position;
  return PanCameraByPixels(context.view, dx, dy) ? Consumed() : Unconsumed();
}

}  // namespace tools
