// Turning a list of ids into the handles that name them.
#pragma once

#include <memory>
#include <vector>

#include "model/Id.h"

namespace model::detail {

class ModelState;

// One handle per id of a sized range, in order, all sharing the given model-state reference; nothing is resolved
// here.
template <typename Handle, typename Ids>
std::vector<Handle> MakeHandles(const std::weak_ptr<ModelState>& state, const Ids& ids) {
  std::vector<Handle> handles;
  handles.reserve(ids.size());
  for (EntityId id : ids) handles.emplace_back(state, id);
  return handles;
}

}  // namespace model::detail
