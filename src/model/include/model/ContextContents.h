// A drawing context's vertices, edges and faces named by their positions in flat lists, as a file reader that has
// already checked them hands them to ModelBuilder::AddVerticesAndEdges and AddFacesWithLoops.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Layer.h"
#include "model/Material.h"
#include "model/TexturePlacement.h"

namespace model {

// The first vertex and edge of one AddVerticesAndEdges; the others follow them.
struct ContentIds {
  EntityId first_vertex;
  EntityId first_edge;
  uint64_t edge_count = 0;
};

// Its ends are positions in the call's vertices.
struct ContentEdge {
  uint32_t start = 0;
  uint32_t end = 0;
  bool soft = false;
  bool smooth = false;
  bool hidden = false;
};

// `edge` is a position in the edges of the AddVerticesAndEdges call the ids came from.
struct ContentEdgeUse {
  uint32_t edge = 0;
  bool reversed = false;
};

// Its loops follow the previous face's, the outer loop first.
struct ContentFace {
  uint32_t loop_count = 0;
  std::optional<Material> material;
  std::optional<Layer> layer;
  bool hidden = false;
  std::optional<UvTransform> uv_transform;
};

}  // namespace model
