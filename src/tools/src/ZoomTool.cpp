// The zoom tool's drag: dollying the camera, or changing a perspective camera's field of view with Shift.
#include "tools/ZoomTool.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "detail/NavigationSupport.h"
#include "tools/CameraMotion.h"

namespace tools {

namespace {

// The array has static storage, so the hints that Status() hands out stay in place after the call
// returns.
constexpr std::array<KeyHint, 1> kZoomHints{{
    {{"SHIFT"}, "Adjust field of view"},
}};
// Natural log of the distance scale per pixel of vertical motion.
constexpr double kDragZoomRate = 0.003;
// A 40-pixel increase in y adds 10 degrees; the same decrease takes 10 away.
constexpr double kFieldOfViewDegreesPerPixel = 0.25;
constexpr double kMinimumFieldOfView = 1;
constexpr double kMaximumFieldOfView = 120;

}  // namespace

void ZoomTool::Deactivate(ToolContext&) {
  StopDrag();
}
void ZoomTool::Suspend(ToolContext&) {
  StopDrag();
}
void ZoomTool::Cancel(ToolContext&, CancelReason) {
  StopDrag();
}

ToolStatus ZoomTool::Status() const {
  return {.message = "Drag to zoom.", .key_hints = kZoomHints};
}

std::string_view ZoomTool::Instruction() const {
  return "Drag to zoom. Hold Shift and drag to adjust field of view.";
}

ToolResult ZoomTool::OnLeftButtonDown(ToolContext&, Modifiers, cgmath::Point2<float> position) {
  if (!detail::IsFinitePointer(position)) return Unconsumed();
  // OnLeftButtonUp passes the same 0 to Release.
  drag_.Start(position, 0);
  return Consumed();
}

ToolResult ZoomTool::OnLeftButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return drag_.Release(0);
}

ToolResult ZoomTool::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  if (!drag_.dragging || !detail::IsFinitePointer(position)) return Unconsumed();
  // Horizontal motion is ignored.
  const double dy = position.y - drag_.last.y;
  // Moved on before the checks below, so a move that changes nothing still becomes the start of
  // the next difference and is not counted twice.
  drag_.last = position;
  // Subtracting two finite floats can still overflow to infinity.
  if (dy == 0 || !std::isfinite(dy)) return Unconsumed();
  camera::Camera& camera = context.view.GetCamera();
  // Modifiers are read on each move, so pressing Shift mid-drag switches the effect. Without a
  // perspective camera, Shift falls through to the dolly.
  if ((modifiers & kShift) != 0 && camera.IsPerspective()) {
    // std::clamp would pass a NaN through unchanged.
    if (!std::isfinite(camera.FieldOfView())) return Unconsumed();
    // From 119 degrees, 8 pixels give 121, held at 120.
    camera.SetFieldOfView(
        std::clamp(camera.FieldOfView() + kFieldOfViewDegreesPerPixel * dy, kMinimumFieldOfView, kMaximumFieldOfView));
    return Consumed();
  }
  // Logs add up, so 100 pixels make 0.3, a distance factor of about 1.35, however many moves they
  // arrive in.
  return ZoomCameraAbout(camera, camera.Target(), kDragZoomRate * dy) ? Consumed() : Unconsumed();
}

}  // namespace tools
