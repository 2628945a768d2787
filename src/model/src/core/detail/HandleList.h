// Turning a list of ids into the handles that name them.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "model/Id.h"

namespace model::detail {

class ModelState;

// One handle per id, in order, all sharing the given model-state reference; nothing is resolved here.
template <typename Handle>
std::vector<Handle> MakeHandles(const std::weak_ptr<ModelState>& state, std::span<const EntityId> ids) {
  std::vector<Handle> handles;
  handles.reserve(ids.size());
  for (EntityId id : ids) handles.emplace_back(state, id);
  return handles;
}

}  // namespace model::detail
