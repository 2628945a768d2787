// The face-fill options as the topology reads them: a candidate loop is judged by its edge ids.
#include "topology/detail/FaceFillPolicy.h"

#include <utility>
#include <vector>

namespace model::detail {

FaceFillPolicy MakeFaceFillPolicy(const FaceFill& fill, std::weak_ptr<ModelState> state) {
  FaceFillPolicy policy{.fill_faces = fill.fill, .accept_loop = {}, .fill_reused_edges = fill.fill_from_existing};
  if (fill.accept) {
    policy.accept_loop = [accept = fill.accept, state = std::move(state)](std::span<const EntityId> ids) {
      std::vector<Edge> edges;
      edges.reserve(ids.size());
      for (const EntityId id : ids) edges.emplace_back(state, id);
      return accept(edges);
    };
  }
  return policy;
}

}  // namespace model::detail
