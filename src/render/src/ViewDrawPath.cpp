// Comparing an instance's path with the active editing path, for fading and camera-facing edits.
#include "detail/ViewDrawPath.h"

namespace render::detail {

std::vector<uint64_t> ActivePathIds(const drawing::FrameSnapshot& frame) {
  std::vector<uint64_t> ids;
  ids.reserve(frame.active_path_steps.size());
  for (const model::EntityId step : frame.active_path_steps) ids.push_back(step.GetValue());
  return ids;
}

float ContextFade(std::span<const uint64_t> active_path, const drawing::ScenePaths& paths, uint32_t path) {
  return paths.SharesLeadingIds(path, active_path, active_path.size()) ? 0.0f : kOutsideContextFade;
}

}  // namespace render::detail
