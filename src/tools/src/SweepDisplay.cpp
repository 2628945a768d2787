// What the sweep tool shows: the preview's faces (or the profile) and the path in the overlay, and the status bar.
#include <array>
#include <string_view>

#include "detail/DrawingSupport.h"
#include "tools/SweepTool.h"

namespace tools {
namespace {

// Shows the state that the sweep tool's event handlers leave behind, as overlay lines and as
// status bar text. Draw first resets the tool if its stamp no longer matches the context or the
// profile has become invalid, so old geometry is not drawn. Points are kept in the active
// context's coordinates and are transformed to world coordinates just before drawing. Status reads
// the same fields and changes nothing.
constexpr std::array<std::string_view, 2> kTraceSteps{"Profile", "Path"};
constexpr std::array<std::string_view, 2> kSelectedPathSteps{"Path", "Profile"};
constexpr std::array kCancelHint{KeyHint{{"ESC"}, "Cancel"}};
constexpr std::array kTracingHints{KeyHint{{"ENTER"}, "Finish"}, KeyHint{{"BACKSPACE"}, "Shorten path"},
                                   KeyHint{{"ESC"}, "Cancel"}};
constexpr drawing::OverlayColor kPreviewColor{0.1f, 0.5f, 1.0f, 1};
constexpr drawing::OverlayColor kPathColor{0.95f, 0.15f, 0.1f, 1};
constexpr float kPreviewWidth = 2;
constexpr float kPathWidth = 3;

// Rings do not repeat their first point, so it is appended to close the outline: four corners
// become a strip of five points. An empty ring has no first point to append.
void DrawRings(viewport::ToolView& view, const SweepTool::Polygon& polygon, const cgmath::Affine3<double>& world) {
  for (const SweepTool::Ring& ring : polygon) {
    std::vector<cgmath::Point3<double>> strip;
    strip.reserve(ring.size() + 1);
    for (const cgmath::Point3<double>& p : ring) strip.push_back(world.TransformPoint(p));
    if (!strip.empty()) strip.push_back(strip.front());
    view.DrawOverlayLineStrip(strip);
  }
}

}  // namespace

void SweepTool::Draw(ToolContext& context) {
  if (!stamp_.Matches(context)) {
    Reset(context);
    return;
  }
  if (!profile_) return;
  if (!profile_->IsValid()) {
    Reset(context);
    return;
  }
  const cgmath::Affine3<double> world = detail::ActivePath(context).GetTransformation();
  viewport::ToolView& view = context.view;
  view.SetOverlayColor(kPreviewColor);
  view.SetOverlayLineWidth(kPreviewWidth);
  view.SetOverlayLineStyle(0);
  if (preview_) {
    for (const Polygon& polygon : *preview_) DrawRings(view, polygon, world);
  } else {
    // The identity transform keeps the loops in context coordinates, because DrawRings applies the
    // world transform itself.
    DrawRings(view, profile_->LoopPolygons(cgmath::Affine3<double>()), world);
  }
  // A line needs two points; with fewer there is no path to show yet.
  if (path_points_.size() >= 2) {
    view.SetOverlayColor(kPathColor);
    view.SetOverlayLineWidth(kPathWidth);
    std::vector<cgmath::Point3<double>> strip;
    strip.reserve(path_points_.size());
    for (const cgmath::Point3<double>& p : path_points_) strip.push_back(world.TransformPoint(p));
    view.DrawOverlayLineStrip(strip);
  }
}

ToolStatus SweepTool::Status() const {
  ToolStatus status;
  status.steps = kTraceSteps;
  if (tracing_) {
    status.current_step = 1;
    if (path_points_.empty()) {
      status.message = "Move to the first path edge.";
      status.key_hints = kCancelHint;
    } else {
      status.message = "Trace connected edges; click to finish.";
      status.key_hints = kTracingHints;
    }
  } else if (preview_) {
    // A preview without tracing comes from a preselected path. The path is then the finished step
    // and the profile the current one, the reverse of the tracing order.
    status.steps = kSelectedPathSteps;
    status.current_step = 1;
    status.message = "Click the profile to sweep along the selected path.";
    status.key_hints = kCancelHint;
  } else {
    status.message = "Click a profile to trace a path, or preselect the path first.";
  }
  // A message replaces the prompt chosen above, but the steps and key hints of that state stay.
  if (!message_.empty()) {
    status.message = message_;
    status.error = true;
  }
  return status;
}

}  // namespace tools
