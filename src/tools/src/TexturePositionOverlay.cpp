// The texture tool's overlay: the pins' quadrilateral, the inference of a drag, and the four pins as discs.
#include <array>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/ScreenDisc.h"
#include "tools/TexturePositionTool.h"
#include "viewport/View.h"

namespace tools {
namespace {

// Draws the pins where the face's current placement puts them, carried to world space by stamp_,
// with a stippled frame between them and a disc on each pin the view can project. Draw changes
// nothing in the tool; it reads the state the pointer handlers leave behind, such as hover_,
// placing_ and dragging_. The colours follow the pin index: red, green, blue, yellow.
constexpr std::array<drawing::OverlayColor, 4> kPinColors{{
    {0.9f, 0.15f, 0.15f, 1.0f},
    {0.15f, 0.75f, 0.2f, 1.0f},
    {0.2f, 0.35f, 0.95f, 1.0f},
    {0.95f, 0.85f, 0.1f, 1.0f},
}};
constexpr drawing::OverlayColor kFreePinColor = kPinColors[3];
constexpr drawing::OverlayColor kFrameColor{0.15f, 0.15f, 0.15f, 0.9f};
constexpr drawing::OverlayColor kOutlineColor{0.1f, 0.1f, 0.1f, 1.0f};
constexpr int32_t kStippled = 1;
constexpr int kDiscSteps = 16;
constexpr float kPinRadius = 6.5f;
constexpr float kRaisedPinRadius = 8.5f;

// The outline goes over the filled disc. Colour and line width stay changed afterwards, and Draw
// sets them again at its end.
void DrawPin(viewport::ToolView& view, cgmath::Point2<float> centre, float radius, const drawing::OverlayColor& color) {
  view.SetOverlayColor(color);
  detail::DrawScreenDisc(view, centre, radius, kDiscSteps);
  view.SetOverlayColor(kOutlineColor);
  view.SetOverlayLineWidth(1.5f);
  view.DrawOverlayScreenPrimitives(drawing::kPathStrip, detail::ScreenCircle(centre, radius, kDiscSteps));
}

}  // namespace

void TexturePositionTool::Draw(ToolContext& context) {
  if (!IsFaceCurrent(context)) return;
  std::optional<PinPointList> points = PinPoints(face_->GetUvTransform());
  if (!points) return;
  // A lifted pin is shown at its preview; pins_ itself changes when the pin is put down.
  if (placing_ && placing_->preview) (*points)[placing_->pin] = *placing_->preview;
  std::array<cgmath::Point3<double>, 4> world;
  for (size_t pin = 0; pin < world.size(); ++pin) world[pin] = stamp_.Transformation()((*points)[pin]);

  viewport::ToolView& view = context.view;
  view.SetOverlayColor(kFrameColor);
  view.SetOverlayLineWidth(1.0f);
  view.SetOverlayLineStyle(kStippled);
  // Each pair of points is one line. The pins are stored row by row, so the walk round the frame
  // is 0, 1, 3, 2; going 0, 1, 2, 3 would cross the middle.
  view.DrawOverlayLines(std::array{world[0], world[1], world[1], world[3], world[3], world[2], world[2], world[0]});
  // Back to solid before the inference and the pin outlines are drawn.
  view.SetOverlayLineStyle(detail::kSolidLineStyle);
  if (dragging_ && input_.IsValid() && input_.IsInferred()) input_.Draw(view);

  for (size_t pin = 0; pin < world.size(); ++pin) {
    const std::optional<cgmath::Point2<float>> centre = view.ProjectPoint(world[pin]);
    if (!centre) continue;
    // An empty hover_ equals no index, so without a hovered or lifted pin no disc is raised.
    const bool raised = hover_ == pin || (placing_ && placing_->pin == pin);
    DrawPin(view, *centre, raised ? kRaisedPinRadius : kPinRadius, fixed_pins_ ? kPinColors[pin] : kFreePinColor);
  }
  view.SetOverlayLineWidth(1.0f);
  view.SetOverlayColor({0, 0, 0, 1});
}

}  // namespace tools
