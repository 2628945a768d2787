// Reversing a loop's edges together with their reversed flags.
#include "core/detail/LoopEdges.h"

#include <algorithm>

namespace model::detail {

void LoopEdges::Reverse() {
  std::ranges::reverse(edges);
  std::reverse(reversed.begin(), reversed.end());
  reversed.flip();
}

}  // namespace model::detail
