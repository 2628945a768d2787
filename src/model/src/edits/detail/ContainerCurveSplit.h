// Splitting the curves that a new container's contents cut through.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "core/detail/MemberIds.h"
#include "model/Id.h"

namespace model::detail {

class MutationWriter;

// What a container creation decided before its curves are split: which edges stay bound outside, and where each
// moved or duplicated record lives inside.
struct ContainerCut {
  uint64_t outer_context = 0;
  uint64_t inner_context = 0;
  const std::set<EntityId>* outside_edges = nullptr;
  const std::map<EntityId, EntityId>* inside_ids = nullptr;
};

// Replaces every live curve of `curves` (the outer context's list as it was before the cut) that has an edge
// moving inside by the curves over its runs on either side: runs of two edges or more, or the whole curve, stay
// curves; the first such run keeps the curve's id. Partial arcs span only their run.
void SplitCurvesAtContainerCut(MutationWriter& writer, const MemberIds& curves, const ContainerCut& cut);

}  // namespace model::detail
