// Member-list addressing, the owner table that says which context holds each entity, and the notes a membership
// change gives the query and face indices: kept in one file so that a large creation's notes are inlined.
#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// Queues an id for an index that is brought up to date later; `size` is the entry count of that
// index as built. The note records only that the id changed, not whether it was added or removed,
// and the same id can be queued twice.
void NotePending(bool& valid, std::vector<EntityId>& pending, size_t size, EntityId id) {
  if (!valid) return;
  // Once rebuilding is judged cheaper than applying the notes, the index is marked invalid and its
  // queue emptied; later notes then return at once, so the queue stays empty while the index is
  // invalid.
  if (BuildBeatsNotes(pending.size(), size)) {
    valid = false;
    pending.clear();
    return;
  }
  pending.push_back(id);
}

}  // namespace

ContextIndex& ModelState::IndexOf(uint64_t context) {
  auto& per_context = query_indices.per_context;
  if (per_context.size() <= context) per_context.resize(context + 1);
  return per_context[context];
}

// The stamp moves even when the grid is already invalid and no id is queued.
void ModelState::NoteVertex(uint64_t context, EntityId vertex) {
  ContextIndex& index = IndexOf(context);
  ++index.stamp;
  NotePending(index.grid_valid, index.grid_pending, index.grid.item_cells.Size(), vertex);
}

// Edges share the grid's queue with vertices, so `grid_pending` mixes both kinds of id.
void ModelState::NoteEdge(uint64_t context, EntityId edge) {
  ContextIndex& index = IndexOf(context);
  ++index.stamp;
  NotePending(index.edges_valid, index.edges_pending, index.edge_ends.Size(), edge);
  NotePending(index.grid_valid, index.grid_pending, index.grid.item_cells.Size(), edge);
}

void ModelState::NoteEdgeUse(uint64_t context, EntityId edge_use) {
  ContextIndex& index = IndexOf(context);
  ++index.stamp;
  NotePending(index.edge_uses_valid, index.edge_uses_pending, index.edge_of_edge_use.Size(), edge_use);
}

void ModelState::NoteOther(uint64_t context) {
  ++IndexOf(context).stamp;
}

void ModelState::NoteFaceIndexChange(uint64_t context, ListNumber list, EntityId id) {
  // Unlike IndexOf, this never grows its table: a context beyond it has no face index to tell.
  if (context < face_indices.size()) face_indices[context].NoteChange(list, id);
}

MemberIds& ModelState::MemberList(uint64_t context, ListNumber list) {
  // Casting const away is sound because this overload runs on a non-const object; the choice of
  // list stays in one place.
  return const_cast<MemberIds&>(std::as_const(*this).MemberList(context, list));
}

// The first three lists belong to the whole model, so `context` is ignored for them. For the
// others the enum value is the position in `kContextLists`, whose order must match it.
const MemberIds& ModelState::MemberList(uint64_t context, ListNumber list) const {
  switch (list) {
    case ListNumber::kDefinitions:
      return definitions;
    case ListNumber::kMaterials:
      return materials;
    case ListNumber::kLayers:
      return layers;
    default:
      return contexts[context].*kContextLists[static_cast<uint32_t>(list)].member;
  }
}

// The slot carries an iterator into the list, so it holds only until that list next changes. For
// an absent id it marks the place to insert at.
ModelState::MemberSlot ModelState::FindMember(uint64_t context, ListNumber list, EntityId id) {
  const MemberIds& members = MemberList(context, list);
  const auto at = members.LowerBound(id);
  return {context, list, id, at, at != members.end() && *at == id};
}

// `member` must be the opposite of what FindMember found: InsertAt needs the id absent, and
// EraseAt needs the iterator to point at it.
void ModelState::ChangeMember(const MemberSlot& slot, bool member) {
  NoteMembership(slot.context, slot.list, slot.id);
  MemberIds& members = MemberList(slot.context, slot.list);
  if (member) {
    members.InsertAt(slot.at, slot.id);
  } else {
    members.EraseAt(slot.at);
  }
  UpdateOwner(slot.context, slot.list, slot.id, member);
}

// Does no search, so `id` must lie above every member of the list.
void ModelState::AppendMember(uint64_t context, ListNumber list, EntityId id) {
  NoteMembership(context, list, id);
  MemberList(context, list).PushBack(id);
  UpdateOwner(context, list, id, true);
}

void ModelState::UpdateOwner(uint64_t context, ListNumber list, EntityId id, bool inserted) {
  if (!IsOwningList(list)) return;
  if (owner_contexts.size() < entities.Count()) owner_contexts.resize(entities.Count(), kNoContext);
  const uint64_t slot = id.GetValue();
  // Ids beyond the entity table have no slot and are left without an owner.
  if (slot >= owner_contexts.size()) return;
  // Moving an id from context 2 to 3 ends with owner 3 in either order: if the insert comes first,
  // the erase from 2 finds 3 in the slot and leaves it.
  if (inserted) {
    owner_contexts.Set(slot, context);
  } else if (owner_contexts[slot] == context) {
    // An id that has already moved to another context keeps that owner.
    owner_contexts.Set(slot, kNoContext);
  }
}

void ModelState::NoteMembership(uint64_t context, ListNumber list, EntityId id) {
  NoteDerivedChange(*this, context, list, id);
  NoteFaceIndexChange(context, list, id);
  switch (list) {
    case ListNumber::kVertices:
      NoteVertex(context, id);
      break;
    case ListNumber::kEdges:
      NoteEdge(context, id);
      break;
    case ListNumber::kEdgeUses:
      NoteEdgeUse(context, id);
      break;
    case ListNumber::kLoops:
    case ListNumber::kFaces:
      NoteOther(context);
      break;
    // The remaining lists leave the context's stamp and query indices untouched.
    default:
      break;
  }
}

std::optional<uint64_t> ModelState::FindOwnerContext(EntityId id) const {
  const uint64_t slot = id.GetValue();
  if (slot >= owner_contexts.size() || owner_contexts[slot] == kNoContext) return std::nullopt;
  return owner_contexts[slot];
}

bool ModelState::HoldsDirectly(uint64_t context, EntityId id, EntityType type) const {
  const ContextContents& contents = contexts[context];
  switch (type) {
    case EntityType::kGroup:
      return contents.groups.Contains(id);
    case EntityType::kComponentInstance:
      return contents.instances.Contains(id);
    case EntityType::kGuide:
      return contents.guides.Contains(id);
    case EntityType::kText:
    case EntityType::kLinearDimension:
    case EntityType::kSectionPlane:
      return contents.annotations.Contains(id);
    default:
      // An id without an owner gives an empty optional, which equals no context, so the answer is
      // false.
      return FindOwnerContext(id) == context;
  }
}

// The owner table can still name a context that is no longer live; such an owner counts as none.
std::optional<uint64_t> ModelState::FindLiveOwnerContext(EntityId id) const {
  const std::optional<uint64_t> owner = FindOwnerContext(id);
  if (!owner || !contexts[*owner].live) return std::nullopt;
  return owner;
}

void ModelState::RebuildOwnerTable() {
  owner_contexts.assign(entities.Count(), kNoContext);
  // Contexts in turn, so that a later one wins; a list holds each id once, so its threads never share a slot.
  for (uint64_t context = 0; context < contexts.size(); ++context) {
    for (const ContextListEntry& entry : kContextLists) {
      if (!IsOwningList(entry.list)) continue;
      const MemberIds& list = contexts[context].*entry.member;
      parallel::ParallelFor(list.size(), [&](size_t begin, size_t end) {
        // Finds the position once per range, then steps through the blocks, sparing a block search
        // for each id.
        auto id = list.At(begin);
        for (size_t i = begin; i < end; ++i, ++id) {
          if (id->GetValue() < owner_contexts.size()) owner_contexts.Set(id->GetValue(), context);
        }
      });
    }
  }
}

}  // namespace model::detail
