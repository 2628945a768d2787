// Classifying a counted Select-tool click: entering or leaving a context, or selecting around the clicked element.
#include "application/input/ClickGesture.h"

#include <optional>

#include "model/EntityType.h"
#include "viewport/View.h"

namespace application {

// Turns a click into a gesture from the clicked element's type and the tracker's running count.
// Clicks on empty space are handled first and may leave the active context. Element clicks are
// counted, and a double click then enters containers or acts on annotations, section planes and
// geometry.
ClickGesture ClassifyClick(ClickTracker& tracker, const model::InstancePath& active_path,
                           const viewport::ToolView& view, const ContextBoundary& boundary,
                           const tools::ContextNavigationRequest& click, int64_t time_ns) {
  if (!tracker.IsArmed()) return input::None{};
  if (click.plugin_item_hit) {
    tracker.Reset();
    return input::None{};
  }
  if (!click.element) {
    if (active_path.IsRoot()) {
      // Counting a click on nothing sets the count to zero, so the next element click starts at
      // one.
      tracker.CountClick(std::nullopt, click.position, time_ns);
      return input::None{};
    }
    tracker.Reset();
    const auto ray = view.PickRay(click.position);
    // The context is left only when the click's line misses its boundary; a click through a gap
    // inside it does nothing.
    if (ray && !boundary.HitByLine(*ray)) return input::LeaveContext{};
    return input::None{};
  }
  const model::DrawingElement& element = *click.element;
  const int count = tracker.CountClick(element, click.position, time_ns);
  switch (element.GetType()) {
    case model::EntityType::kText:
    case model::EntityType::kLinearDimension:
      if (count == 2) return input::DoubleClickAnnotation{element};
      break;
    case model::EntityType::kSectionPlane:
      if (count == 2) return input::DoubleClickSectionPlane{element};
      break;
    case model::EntityType::kGroup:
    case model::EntityType::kComponentInstance:
      if (count == 2) {
        if (auto path = active_path.Append(element)) return input::EnterContainer{std::move(*path)};
      }
      break;
    case model::EntityType::kEdge:
    case model::EntityType::kFace:
      if (count == 2) return input::DoubleClickGeometry{element};
      // The third and every further click in the run give this same gesture.
      if (count >= 3) return input::MultiClickGeometry{element};
      break;
    default:
      break;
  }
  return input::None{};
}

}  // namespace application
