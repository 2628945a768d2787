// The order of point-pick results.
#include "detail/PickOrder.h"

#include <algorithm>
#include <cmath>

#include "detail/MergeSort.h"
#include "detail/PathPrefix.h"

namespace viewport::detail {

// Orders point-pick results by a chain of criteria, each consulted only when the earlier ones tie,
// and sorts the list with it.
bool PickResultLess(size_t helper_steps, const PickResult& a, const PickResult& b) {
  if (a.label_hit != b.label_hit) return a.label_hit;
  // The larger label order comes first.
  if (a.label_hit && a.label_order != b.label_order) return a.label_order > b.label_order;
  if (a.visible != b.visible) return a.visible;
  if (a.visible && a.screen_distance != b.screen_distance) return a.screen_distance < b.screen_distance;
  // Depths 5 and 5 + 1e-10 count as equal and fall through to the next criteria.
  if (std::abs(a.depth - b.depth) > 1e-9) return a.depth < b.depth;
  if (a.near_hit != b.near_hit) return a.near_hit;
  // Decides only between hidden results, since visible ones were already compared by distance.
  if (a.screen_distance != b.screen_distance) return a.screen_distance < b.screen_distance;
  if (!a.near_hit && !b.near_hit) {
    // Prefers the result whose path has as many steps as the helper's own.
    const bool a_active = a.path.GetSteps().size() == helper_steps;
    const bool b_active = b.path.GetSteps().size() == helper_steps;
    if (a_active != b_active) return a_active;
  }
  if (a.is_guide != b.is_guide) return !a.is_guide;
  return std::ranges::lexicographical_compare(PathIdSequence(a.path), PathIdSequence(b.path));
}

void SortPickResults(std::vector<PickResult>& results, size_t helper_steps) {
  StableMergeSort(results,
                  [&](const PickResult& a, const PickResult& b) { return PickResultLess(helper_steps, a, b); });
}

}  // namespace viewport::detail
