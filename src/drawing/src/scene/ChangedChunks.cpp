// Which chunks of a large context a change reached: the changed ids' own, and those of the edges and faces met at
// the vertices of the changed entities.
#include <algorithm>

#include "drawing/scene/RenderScene.h"
#include "model/ChangeReach.h"
#include "model/Model.h"
#include "scene/detail/ContextMeshes.h"

namespace drawing::detail {

std::set<uint64_t> ChangedChunks(const model::Model& model, const model::Entities& context,
                                 std::span<const model::EntityId> changed_ids, const std::set<uint64_t>& all_chunks) {
  std::set<uint64_t> chunks;
  const auto add = [&](model::EntityId id) { chunks.insert(id.GetValue() >> kChunkShift); };
  std::ranges::for_each(changed_ids, add);
  // A change that already reaches every chunk (a large move) needs no walk around its vertices, which would cost
  // far more than the rebuild it could not widen.
  if (std::ranges::includes(chunks, all_chunks)) return chunks;
  const model::ChangeReach reached = model::ReachedByChange(model, context, changed_ids);
  std::ranges::for_each(reached.edges, add);
  std::ranges::for_each(reached.faces, add);
  return chunks;
}

}  // namespace drawing::detail
