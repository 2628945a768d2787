// The orbit tool's drags with the left or middle button, Shift panning and Ctrl free rotation.
#include "tools/OrbitTool.h"

#include <array>

#include "detail/NavigationSupport.h"
#include "tools/CameraMotion.h"

namespace tools {

namespace {

// Turns left and middle button drags into orbiting, free rotation or panning of the view's camera.
// A press goes through BeginDrag, which moves the camera's target to the depth of what lies under
// the pointer; each pointer move then applies the step since the last one. Modifiers are read on
// each move rather than at the press, so one drag can change between the motions. Deactivation,
// suspension and cancelling all end the drag but leave the camera where it got to.
constexpr std::array<KeyHint, 2> kOrbitHints{{
    {{"SHIFT"}, "Pan"},
    {{"CTRL"}, "Rotate freely"},
}};

}  // namespace

void OrbitTool::Deactivate(ToolContext&) {
  StopDrag();
}
void OrbitTool::Suspend(ToolContext&) {
  StopDrag();
}
void OrbitTool::Cancel(ToolContext&, CancelReason) {
  StopDrag();
}

ToolStatus OrbitTool::Status() const {
  return {.message = "Drag to orbit.", .key_hints = kOrbitHints};
}

std::string_view OrbitTool::Instruction() const {
  return "Drag to orbit. Hold Shift to pan or Ctrl to rotate freely.";
}

ToolResult OrbitTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  return BeginDrag(context, position, 0) ? Consumed() : Unconsumed();
}

ToolResult OrbitTool::OnLeftButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  // The number matches the one that the press of this button handed to BeginDrag: 0 for left, 1
  // for middle.
  return drag_.Release(0);
}

ToolResult OrbitTool::OnMiddleButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  return BeginDrag(context, position, 1) ? Consumed() : Unconsumed();
}

ToolResult OrbitTool::OnMiddleButtonUp(ToolContext&, Modifiers, cgmath::Point2<float>) {
  return drag_.Release(1);
}

bool OrbitTool::BeginDrag(ToolContext& context, cgmath::Point2<float> pointer, int button) {
  if (!detail::IsFinitePointer(pointer)) return false;
  camera::Camera& camera = context.view.GetCamera();
  const std::vector<double> depths = detail::HitDistancesUnderPointer(context, pointer);
  const cgmath::Vector3<double> sight = camera.Target() - camera.Eye();
  if (!depths.empty() && std::isfinite(depths.front()) && depths.front() > detail::kMinimumEyeDistance &&
      cgmath::LengthSquared(sight) > detail::kDegenerateLengthSquared) {
    // Only the pivot moves: the eye stays, so the view does not jump.
    camera.SetTarget(camera.Eye() + sight / cgmath::Length(sight) * depths.front());
  }
  CaptureCamera(camera);
  drag_.Start(pointer, button);
  return true;
}

ToolResult OrbitTool::OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) {
  // A position that is not finite is dropped before it reaches drag_.last, where it would spoil
  // the next difference too.
  if (!drag_.dragging || !detail::IsFinitePointer(position)) return Unconsumed();
  const double dx = position.x - drag_.last.x;
  const double dy = position.y - drag_.last.y;
  drag_.last = position;
  if (dx == 0 && dy == 0) return Unconsumed();
  camera::Camera& camera = context.view.GetCamera();
  // Captured afresh before the motion, since the camera may have changed since the previous move.
  CaptureCamera(camera);
  // Shift is tested first, so it wins when Ctrl is held as well.
  const bool moved = (modifiers & kShift) != 0 ? PanCameraByPixels(context.view, dx, dy)
                                               : OrbitCamera(camera, frame_, dx, dy, (modifiers & kCtrl) != 0);
  if (!moved) return Unconsumed();
  CaptureCamera(camera);
  return Consumed();
}

}  // namespace tools
