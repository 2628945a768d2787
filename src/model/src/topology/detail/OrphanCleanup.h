// Removing the edges and vertices that faces replaced elsewhere no longer use.
#pragma once

#include <cstdint>
#include <span>

#include "model/Id.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// Deletes each of `candidate_edges` that no live edge use of `context` uses any more, dissolving its curve first
// (the curve's other edges stay, without a curve), then the end vertices of the deleted edges that no live edge
// of the context still ends at. Asks the context's edge lookups, so it costs what the candidates reach. Runs
// inside the caller's open scope; notes nothing and does not finish.
void DeleteOrphanedTopology(MutationWriter& writer, ModelState& state, uint64_t context,
                            std::span<const EntityId> candidate_edges);

}  // namespace model::detail
