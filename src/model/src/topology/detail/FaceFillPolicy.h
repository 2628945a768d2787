// The face-fill options as the topology reads them: a candidate loop is judged by its edge ids.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "model/FaceFill.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;

struct FaceFillPolicy {
  // A region bounded by new edges that no existing face covers may become a face.
  bool fill_faces = false;
  // Asked with the ids of such a region's outer-loop edges, in loop order; empty accepts every region.
  std::function<bool(std::span<const EntityId>)> accept_loop;
  // Existing edges reused as pieces of the inserted segment count as fill edges.
  bool fill_reused_edges = false;
};

// The policy of a public FaceFill: its flags copied, and its `accept`, when set, called with an edge handle of
// `state` for each id. The adapter keeps its own copy of `accept`.
[[nodiscard]] FaceFillPolicy MakeFaceFillPolicy(const FaceFill& fill, std::weak_ptr<ModelState> state);

}  // namespace model::detail
