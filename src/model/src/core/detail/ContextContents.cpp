// Reserving a context's member lists from capacity hints.
#include "core/detail/ContextContents.h"

namespace model::detail {

// Passes each hint to the list of the same name; guides and annotations get no reservation.
void ContextContents::Reserve(const ContextCapacity& capacity) {
  vertices.Reserve(capacity.vertices);
  edges.Reserve(capacity.edges);
  curves.Reserve(capacity.curves);
  edge_uses.Reserve(capacity.edge_uses);
  loops.Reserve(capacity.loops);
  faces.Reserve(capacity.faces);
  instances.Reserve(capacity.instances);
  groups.Reserve(capacity.groups);
  // 10 edges, 4 faces, 2 instances and 1 group reserve 17.
  elements.Reserve(capacity.edges + capacity.faces + capacity.instances + capacity.groups);
}

}  // namespace model::detail
