// Finding the drawing elements on a layer.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Id.h"

namespace model::detail {

class ModelState;

struct LayerElements {
  // By live context in index order; within one, its element list, then its guide list, then its annotation list.
  std::vector<EntityId> elements;
  // The contexts holding at least one of them, ascending.
  std::vector<uint64_t> contexts;
};

// Edges, faces, groups, component instances, guides, texts, linear dimensions and section planes whose layer is
// `layer`. Reads only, inside or outside an edit.
LayerElements CollectLayerElements(const ModelState& state, EntityId layer);

}  // namespace model::detail
