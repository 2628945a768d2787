// Sorting large lists of entity ids without repeats.
#pragma once

#include <vector>

#include "model/Id.h"

namespace model::detail {

// Sorts the ids ascending and drops repeats. Ids are dense numbers and a large edit's come in long runs: from a few
// thousand ids on, when they span at most 64 times their number, a bit per id of their span replaces the sort.
void SortDistinct(std::vector<EntityId>& ids);

}  // namespace model::detail
