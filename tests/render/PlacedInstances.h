// Scene placements for tests: each instance with the ids of its path beside it, made into a placement list.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "drawing/scene/ScenePlacements.h"

namespace render::test {

struct PlacedInstance : drawing::SceneInstance {
  std::vector<uint64_t> ids;  // the path; empty for the root
};

inline drawing::ScenePlacements PlacementsOf(const std::vector<PlacedInstance>& placed) {
  drawing::ScenePaths paths;
  std::vector<drawing::SceneInstance> instances;
  for (const PlacedInstance& entry : placed) {
    drawing::SceneInstance instance = entry;
    if (!entry.ids.empty()) instance.path = paths.Add(entry.ids);
    instances.push_back(std::move(instance));
  }
  return {std::move(instances), std::move(paths)};
}

}  // namespace render::test
