// The order of point-pick results: what the user most likely means comes first.
#pragma once

#include <cstddef>
#include <vector>

#include "viewport/PickResult.h"

namespace viewport::detail {

// Whether `a` comes before `b`; `helper_steps` is the number of steps of the picking helper's path. Labels first
// (the later annotation first), then visible near hits by screen distance, then by depth beyond 1e-9, near hits
// before faces, screen distance, faces of the active context first, non-guides first, and finally the paths' id
// sequences. The depth tolerance makes this order intransitive along chains of close depths.
[[nodiscard]] bool PickResultLess(size_t helper_steps, const PickResult& a, const PickResult& b);

// Sorts with PickResultLess by a merge sort, safe for its intransitive order.
void SortPickResults(std::vector<PickResult>& results, size_t helper_steps);

}  // namespace viewport::detail
