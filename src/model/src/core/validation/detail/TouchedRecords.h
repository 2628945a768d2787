// The records a validation of what an edit touched visits: the ones it changed and those whose checks read them.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Id.h"

namespace model::detail {

class ModelState;

// Adds to `touched` (ascending, each once, and left so) the live records of `context` whose checks read a touched
// one: the edges at its vertices, the edge uses and curves of those edges and of its own, the loops and faces of
// those edge uses and of its own, and the faces of its loops. A moved vertex thus has every face around it checked.
void AddRecordsReadingTouched(ModelState& state, uint64_t context, std::vector<EntityId>& touched);

}  // namespace model::detail
