// Picking the items that plugins provide for the frame: the nearest one under the pointer, and those a window or
// crossing rectangle takes.
#include <algorithm>
#include <cmath>
#include <span>

#include "detail/ScreenGeometry.h"
#include "viewport/View.h"

namespace viewport {
namespace {

// How near the pointer an item must come, in pixels.
constexpr float kPluginItemAperture = 8.0f;

float PluginPointDistance(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  return static_cast<float>(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// Calls `visit` with the two ends of each segment of the item; an odd last point is no segment.
template <typename Visit>
void ForEachPluginSegment(const viewport::PluginPickableItem& item, const Visit& visit) {
  for (size_t k = 0; k + 1 < item.segments.size(); k += 2) visit(item.segments[k], item.segments[k + 1]);
}

}  // namespace

std::optional<std::string> ToolView::PluginItemAt(cgmath::Point2<float> pointer) const {
  float best = kPluginItemAperture;
  const viewport::PluginPickableItem* found = nullptr;
  // Not larger than the best so far: ties go to the later item or part.
  const auto consider = [&](const viewport::PluginPickableItem& item, float distance) {
    if (distance > best) return;
    best = distance;
    found = &item;
  };
  for (const viewport::PluginPickableItem& item : plugin_items_) {
    ForEachPluginSegment(item, [&](const cgmath::Point3<double>& start, const cgmath::Point3<double>& end) {
      const auto screen = ProjectSegment(start, end);
      if (screen) consider(item, detail::ScreenDistanceToSegment(pointer, screen->first, screen->second));
    });
    for (const cgmath::Point3<double>& point : item.points) {
      const auto screen = ProjectPoint(point);
      if (screen) consider(item, PluginPointDistance(pointer, *screen));
    }
  }
  if (found == nullptr) return std::nullopt;
  return found->id;
}

std::vector<std::string> ToolView::PluginItemsInRectangle(const PickRect& rect, bool crossing) const {
  std::vector<std::string> taken;
  for (const viewport::PluginPickableItem& item : plugin_items_) {
    if (item.segments.empty() && item.points.empty()) continue;
    bool take = false;
    if (crossing) {
      ForEachPluginSegment(item, [&](const cgmath::Point3<double>& start, const cgmath::Point3<double>& end) {
        const auto screen = ProjectSegment(start, end);
        take = take || (screen && detail::ScreenSegmentMeetsRect(screen->first, screen->second, rect));
      });
      for (const cgmath::Point3<double>& point : item.points) {
        const auto screen = ProjectPoint(point);
        take = take || (screen && detail::ScreenPointInRect(*screen, rect));
      }
    } else {
      const auto inside = [&](const cgmath::Point3<double>& point) {
        const auto screen = ProjectPoint(point);
        return screen && detail::ScreenPointInRect(*screen, rect);
      };
      take = std::ranges::all_of(item.segments, inside) && std::ranges::all_of(item.points, inside);
    }
    if (take) taken.push_back(item.id);
  }
  return taken;
}

}  // namespace viewport
