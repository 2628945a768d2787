// Comparing an instance's path with the active editing path, for fading and camera-facing edits.
#include "detail/ViewDrawPath.h"

#include <algorithm>

namespace render::detail {

std::vector<uint64_t> ActivePathIds(const drawing::FrameSnapshot& frame) {
  std::vector<uint64_t> ids;
  ids.reserve(frame.active_path_steps.size());
  for (const model::EntityId step : frame.active_path_steps) ids.push_back(step.GetValue());
  return ids;
}

float ContextFade(std::span<const uint64_t> active_path, std::span<const uint64_t> instance_path) {
  return PathsShareLeadingIds(active_path, instance_path, active_path.size()) ? 0.0f : kOutsideContextFade;
}

bool PathsShareLeadingIds(std::span<const uint64_t> active_path, std::span<const uint64_t> instance_path,
                          uint64_t length) {
  if (active_path.size() < length || instance_path.size() < length) return false;
  return std::ranges::equal(active_path.first(length), instance_path.first(length));
}

}  // namespace render::detail
