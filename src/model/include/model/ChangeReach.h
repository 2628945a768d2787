// What a change reached in one drawing context, for views that rebuild only that part of their geometry.
#pragma once

#include <span>
#include <vector>

#include "model/Entities.h"
#include "model/Id.h"

namespace model {

class Model;

// Ascending and distinct ids of the edges and faces whose geometry a change may have altered: the changed ones, the
// faces of changed loops and edge uses, and every edge and face at a vertex of a changed entity or of a changed
// face's loops, except the vertices the change created (`created`, see ModelChangeSet::GetCreatedEntityIds), which
// only changed edges and faces meet. An id that no longer names a live entity of the context is in both lists: it
// may have been an edge or a face.
struct ChangeReach {
  std::vector<EntityId> edges;
  std::vector<EntityId> faces;
};

ChangeReach ReachedByChange(const Model& model, const Entities& context, std::span<const EntityId> changed_ids,
                            EntityIdRange created);

}  // namespace model
