// An indexed polygon mesh as the importers and the script API hand it to a drawing context.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/Material.h"

namespace model {

// One polygon: indices into the mesh's points, counter-clockwise around its front.
struct MeshPolygon {
  std::vector<uint32_t> indices;
  std::optional<Material> material;
};

// Which shared edges come out soft and smooth.
struct MeshSoftening {
  // Radians; edges between faces meeting at less than this are softened. 0 or less switches the test off.
  double smooth_angle = 0.0;
  // Point-index pairs, either order, softened whatever their angle.
  std::span<const std::pair<uint32_t, uint32_t>> soft_edges;
  // Empty, or one per polygon: only edges between two flagged polygons take the angle test.
  std::span<const uint8_t> polygon_flags;
};

}  // namespace model
