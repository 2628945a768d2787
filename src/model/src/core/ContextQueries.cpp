// Indexed look-ups of a context's edges and of an entity's context.
#include <algorithm>
#include <memory>

#include "core/detail/ModelState.h"
#include "model/EdgesInBox.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/OwnerContext.h"

namespace model {

// Returns the edges in ascending id order, each with its end vertices' ids and positions copied
// out, so the result stays readable after the model changes. An expired model, an out-of-range
// context number or a context no longer live gives an empty list.
std::vector<EdgeEnds> EdgeEndsInBox(const Entities& context, const cgmath::BBox3<double>& box) {
  // Holding the locked pointer keeps the state alive until the function returns.
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  const uint64_t number = context.GetContext();
  if (state == nullptr || number >= state->contexts.size() || !state->contexts[number].live) return {};
  std::vector<EntityId> ids = state->EdgesInBox(number, box);
  // The grid lists its candidates cell by cell.
  std::ranges::sort(ids);
  const auto position = [&](EntityId vertex) {
    return state->entities[vertex].payload.Get<detail::VertexRecord>().position;
  };
  std::vector<EdgeEnds> found;
  found.reserve(ids.size());
  for (const EntityId id : ids) {
    const auto& edge = state->entities[id].payload.Get<detail::EdgeRecord>();
    found.push_back({id, edge.start, edge.end, position(edge.start), position(edge.end)});
  }
  return found;
}

std::optional<Entities> FindOwnerContext(const Entity& entity) {
  const std::shared_ptr<detail::ModelState> state = entity.GetState().lock();
  if (state == nullptr || !entity.IsValid()) return std::nullopt;
  const std::optional<uint64_t> owner = state->FindLiveOwnerContext(entity.GetId());
  // Tests presence, not the number, so an entity owned by context 0 still gets a result.
  if (!owner) return std::nullopt;
  // Passes on the entity's own state reference rather than the locked pointer, which is released
  // on return.
  return Entities(entity.GetState(), *owner);
}

}  // namespace model
