// The counts of what the open model draws, for the status bar.
#pragma once

#include <cstdint>

namespace application {

struct SceneStatistics {
  uint64_t meshes = 0;
  uint64_t instances = 0;
  uint64_t triangles = 0;
  uint64_t edges = 0;
  friend bool operator==(const SceneStatistics&, const SceneStatistics&) = default;
};

}  // namespace application
