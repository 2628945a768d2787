// Which chunks of a large context a change reached: the changed ids' own, and those of the edges and faces met at
// the vertices of the changed entities.
#include <algorithm>
#include <optional>

#include "drawing/scene/RenderScene.h"
#include "model/ChangeReach.h"
#include "model/Model.h"
#include "scene/detail/ContextMeshes.h"

namespace drawing::detail {

std::set<uint64_t> ChangedChunks(const model::Model& model, const model::Entities& context,
                                 std::span<const model::EntityId> changed_ids, model::EntityIdRange created,
                                 const std::set<uint64_t>& all_chunks) {
  std::set<uint64_t> chunks;
  // Each list comes ascending, so its ids of one chunk follow each other: the set is searched once per chunk.
  const auto add_ascending = [&](std::span<const model::EntityId> ids) {
    std::optional<uint64_t> last;
    for (const model::EntityId id : ids) {
      const uint64_t chunk = id.GetValue() >> kChunkShift;
      if (chunk == last) continue;
      chunks.insert(chunks.upper_bound(chunk), chunk);
      last = chunk;
    }
  };
  add_ascending(changed_ids);
  // A change that already reaches every chunk (a large move) needs no walk around its vertices, which would cost
  // far more than the rebuild it could not widen.
  if (std::ranges::includes(chunks, all_chunks)) return chunks;
  const model::ChangeReach reached = model::ReachedByChange(model, context, changed_ids, created);
  add_ascending(reached.edges);
  add_ascending(reached.faces);
  return chunks;
}

}  // namespace drawing::detail
