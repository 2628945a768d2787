#include "core/detail/LoopEdges.h"

#include <algorithm>

namespace model::detail {

void LoopEdges::Reverse() {
  std::ranges::reverse(edges);
  std::ranges::reverse(reversed);
  reversed.flip();
}

}  // namespace model::detail
