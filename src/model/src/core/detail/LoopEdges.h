// One loop of a face as its edges in walking order: the form in which faces are created and copied, and in
// which the topology code passes loops around.
#pragma once

#include <vector>

#include "model/Id.h"

namespace model::detail {

struct LoopEdges {
  std::vector<EntityId> edges;
  // Per entry of `edges`: set when the loop runs that edge from its end vertex to its start vertex.
  std::vector<bool> reversed;

  // The same edges walked in the opposite direction.
  void Reverse();
};

}  // namespace model::detail
