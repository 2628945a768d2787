// A model state filled directly, the way the writer changes it, for tests of the state's own bookkeeping.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"

namespace model::test {

using detail::EntityPayload;
using detail::ListNumber;
using detail::Point3;

struct TestModel {
  std::shared_ptr<detail::ModelState> state = std::make_shared<detail::ModelState>();

  detail::ModelState& operator*() { return *state; }
  detail::ModelState* operator->() { return state.get(); }

  // Membership change as the writer makes it, without the journal.
  void SetMember(uint64_t context, ListNumber list, EntityId id, bool member) {
    const detail::ModelState::MemberSlot slot = state->FindMember(context, list, id);
    if (slot.present != member) state->ChangeMember(slot, member);
  }

  // Appends a record and adds it to its type's list (and the elements list) of `context`.
  EntityId Add(EntityType type, EntityPayload payload, uint64_t context = 0) {
    const EntityId id = state->entities.Append({type, false, std::move(payload)});
    state->owner_contexts.resize(state->entities.Count(), detail::kNoContext);
    state->NoteRecordChange(id, type);
    SetMember(context, detail::MemberListOfType(type), id, true);
    if (detail::IsElementType(type)) SetMember(context, ListNumber::kElements, id, true);
    return id;
  }

  EntityId AddVertex(Point3 position, uint64_t context = 0) {
    return Add(EntityType::kVertex, detail::VertexRecord{position}, context);
  }
  EntityId AddEdge(EntityId start, EntityId end, uint64_t context = 0) {
    detail::EdgeRecord edge;
    edge.start = start;
    edge.end = end;
    return Add(EntityType::kEdge, std::move(edge), context);
  }

  // Sets the deleted flag and takes the entity out of its lists, as erasing does.
  void Delete(EntityId id) {
    detail::EntityRecord& record = state->entities[id];
    state->NoteRecordChange(id, record.type);
    record.deleted = true;
    const auto owner = state->FindOwnerContext(id);
    const ListNumber list = detail::MemberListOfType(record.type);
    if (!owner && detail::IsContextList(list)) return;
    const uint64_t context = owner.value_or(0);
    SetMember(context, list, id, false);
    if (detail::IsElementType(record.type)) SetMember(context, ListNumber::kElements, id, false);
  }

  // Changes a payload in place, as an edit does.
  template <typename Payload, typename Change>
  void Edit(EntityId id, Change change) {
    detail::EntityRecord& record = state->entities[id];
    state->NoteRecordChange(id, record.type);
    change(record.payload.Get<Payload>());
  }

  void MoveVertex(EntityId vertex, Point3 position) {
    Edit<detail::VertexRecord>(vertex, [&](detail::VertexRecord& v) { v.position = position; });
  }

  // Appends a definition with its own live context; returns the definition's id.
  EntityId AddDefinition() {
    const uint64_t context = state->contexts.size();
    state->contexts.emplace_back();
    state->InvalidateContext(context);
    detail::ComponentDefinitionRecord definition;
    definition.context = context;
    return Add(EntityType::kComponentDefinition, std::move(definition));
  }

  template <typename Handle>
  Handle HandleOf(EntityId id) const {
    return Handle(state, id);
  }
};

// Query answers and expectations as comparable lists.
inline std::vector<EntityId> Ids(std::span<const EntityId> view) {
  return {view.begin(), view.end()};
}
inline std::vector<EntityId> Ids(std::initializer_list<EntityId> ids) {
  return ids;
}

}  // namespace model::test
