// Making groups and components from elements of a context, and empty groups.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/validation/detail/ValidateModel.h"
#include "edits/detail/ContainerCurveSplit.h"
#include "edits/detail/DrawingElementKinds.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/ModelOperation.h"

namespace model {
namespace {

// Turns chosen elements of a context into a new container that places its own definition, or adds
// an empty group. The selection grows to every record it stands on, records still needed outside
// are duplicated, memberships move to a fresh inner context, and then curves are cut. That order
// matters, because each step reads the id sets or the id map filled in by the step before. All
// writes go through one writer, so returning before Finish takes them back. Both contexts are
// validated before Finish and reported as changed after it.
constexpr ChangeCategory kContainerCreationChange =
    ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology;

// A new definition over `contents` in the model's list, and a container of `kind` placing it at the identity in
// `context`.
EntityId WriteDefinitionAndContainer(detail::MutationWriter& writer, uint64_t context, uint64_t contents,
                                     EntityType kind, std::string name) {
  // The definition comes first because the container record has to name its id.
  detail::ComponentDefinitionRecord definition;
  definition.name = std::move(name);
  definition.context = contents;
  const EntityId definition_id = writer.Create(EntityType::kComponentDefinition, std::move(definition));
  // The definition is listed under context 0, whichever context the container goes into.
  writer.SetMember(0, detail::ListNumber::kDefinitions, definition_id, true);

  detail::ContainerRecord container;
  container.definition = definition_id;
  const EntityId container_id = writer.Create(kind, std::move(container));
  // A container sits in two lists of its context, the one for its kind and the general element
  // list.
  writer.SetMember(context, detail::MemberListOfType(kind), container_id, true);
  writer.SetMember(context, detail::ListNumber::kElements, container_id, true);
  return container_id;
}

// The chosen records grown by what they stand on, the edges that stay bound outside, and each chosen id's place
// in the new contents: itself when it moves, a fresh duplicate when outside geometry still needs it.
struct ContainerChoice {
  // An ordered set, so walking it hands out duplicate ids in ascending order of their originals.
  std::set<EntityId> chosen;
  // May overlap `chosen`: an edge in both sets is shared, so the original stays and the new
  // contents get a copy.
  std::set<EntityId> outside_edges;
  std::set<EntityId> outside_vertices;
  std::map<EntityId, EntityId> inside_ids;
};

// Fills the sets in dependency order. If faces A and B share edge E and only A is chosen, A brings
// in its loop, its uses and E. B's use then puts E in the outside edges too, and its ends in the
// outside vertices, so E and both ends get duplicated.
void GrowContainerChoice(const detail::MutationWriter& writer, const detail::ContextContents& lists,
                         ContainerChoice& choice) {
  for (const EntityId face : lists.faces) {
    if (!choice.chosen.contains(face)) continue;
    for (const EntityId loop : writer.Read(face).payload.Get<detail::FaceRecord>().loops) {
      choice.chosen.insert(loop);
      for (const EntityId use : writer.Read(loop).payload.Get<detail::LoopRecord>().edge_uses) {
        choice.chosen.insert(use);
        choice.chosen.insert(writer.Read(use).payload.Get<detail::EdgeUseRecord>().edge);
      }
    }
  }
  // Runs after the faces have added their edges; earlier, the border edges of a chosen face would
  // count as left outside.
  for (const EntityId edge : lists.edges) {
    if (!writer.Read(edge).deleted && !choice.chosen.contains(edge)) choice.outside_edges.insert(edge);
  }
  // Catches chosen edges that an unchosen face still runs along, which the loop above passes over.
  for (const EntityId use : lists.edge_uses) {
    const detail::EntityRecord& record = writer.Read(use);
    if (!record.deleted && !choice.chosen.contains(use)) {
      choice.outside_edges.insert(record.payload.Get<detail::EdgeUseRecord>().edge);
    }
  }
  // Needs the finished edge set. With edge V1-V2 chosen and V2-V3 not, V2 lands here and is
  // duplicated, while V1 simply moves.
  for (const EntityId edge : choice.outside_edges) {
    const auto& record = writer.Read(edge).payload.Get<detail::EdgeRecord>();
    choice.outside_vertices.insert(record.start);
    choice.outside_vertices.insert(record.end);
  }
  // Adds both ends of each chosen edge, so that every later lookup of an end in `inside_ids` finds
  // an entry.
  for (const EntityId edge : lists.edges) {
    if (!choice.chosen.contains(edge)) continue;
    const auto& record = writer.Read(edge).payload.Get<detail::EdgeRecord>();
    choice.chosen.insert(record.start);
    choice.chosen.insert(record.end);
  }
}

// Duplicates the shared records and points the inside edges and edge uses at their inside neighbours.
// New ids follow the order of the ids they duplicate.
void DuplicateSharedRecords(detail::MutationWriter& writer, const detail::ContextContents& lists,
                            ContainerChoice& choice) {
  for (const EntityId id : choice.chosen) {
    EntityId inside = id;
    // Only edges and vertices can be shared; faces, loops and edge uses keep their ids and move.
    if (choice.outside_vertices.contains(id) || choice.outside_edges.contains(id)) {
      const detail::EntityRecord& record = writer.Read(id);
      const EntityType type = record.type;
      detail::EntityPayload payload = record.payload;
      inside = writer.Create(type, std::move(payload));
    }
    choice.inside_ids.emplace(id, inside);
  }
  // Walks the old ids but edits the inside record, so a shared original keeps its outside ends.
  // The copied payload still names old vertices, which are the keys of the map.
  for (const EntityId edge : lists.edges) {
    const auto found = choice.inside_ids.find(edge);
    if (found == choice.inside_ids.end()) continue;
    auto& record = writer.Edit(found->second).payload.Get<detail::EdgeRecord>();
    record.start = choice.inside_ids.at(record.start);
    record.end = choice.inside_ids.at(record.end);
    // A duplicate starts out with its original's curve link. Clearing it leaves the edge plain
    // unless the later curve split puts it into a piece.
    record.curve = std::nullopt;
  }
  // Uses are edited in place, since they move; afterwards none of them refers to an edge left
  // outside.
  for (const EntityId use : lists.edge_uses) {
    if (!choice.chosen.contains(use)) continue;
    auto& record = writer.Edit(use).payload.Get<detail::EdgeUseRecord>();
    record.edge = choice.inside_ids.at(record.edge);
  }
}

// For each list, a moved id leaves the outer context and enters the inner one, while for a
// duplicated id the original stays and just the copy is added. With V1 mapped to itself and V2
// mapped to V9, the outer list loses V1 and the inner list gains V1 and V9.
void MoveMemberships(detail::MutationWriter& writer, const detail::ContextContents& lists, uint64_t outer,
                     uint64_t inner, const std::map<EntityId, EntityId>& inside_ids) {
  using detail::ContextContents;
  using detail::ListNumber;
  // Curves are absent on purpose: the curve split decides the context of each piece.
  constexpr std::array<detail::ContextListEntry, 10> kMovedLists{{
      {&ContextContents::elements, ListNumber::kElements},
      {&ContextContents::vertices, ListNumber::kVertices},
      {&ContextContents::edges, ListNumber::kEdges},
      {&ContextContents::edge_uses, ListNumber::kEdgeUses},
      {&ContextContents::loops, ListNumber::kLoops},
      {&ContextContents::faces, ListNumber::kFaces},
      {&ContextContents::instances, ListNumber::kInstances},
      {&ContextContents::groups, ListNumber::kGroups},
      {&ContextContents::guides, ListNumber::kGuides},
      {&ContextContents::annotations, ListNumber::kAnnotations},
  }};
  for (const detail::ContextListEntry& entry : kMovedLists) {
    std::vector<EntityId> inside;
    std::vector<EntityId> leaving;
    for (const EntityId id : lists.*entry.member) {
      const auto found = inside_ids.find(id);
      if (found == inside_ids.end()) continue;
      inside.push_back(found->second);
      if (found->second == id) leaving.push_back(id);
    }
    // Out of the old list first, so that the owner table ends up naming the new context.
    writer.RemoveMembers(outer, entry.list, leaving);
    for (const EntityId id : inside) writer.SetMember(inner, entry.list, id, true);
  }
}

}  // namespace

std::expected<DrawingElement, ModelError> Entities::MakeContainer(const ModelOperation& operation,
                                                                  std::span<const DrawingElement> elements,
                                                                  EntityType kind, std::string name) const {
  auto locked = detail::LockActiveState(state_, operation,
                                        "container creation requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;

  ContainerChoice choice;
  // Every element is checked before the writer exists, so a refusal here has changed nothing. An
  // element passed twice collapses in the set.
  for (const DrawingElement& element : elements) {
    if (!Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "element is outside the drawing context"));
    }
    if (!detail::IsDrawingElementKind(element.GetType())) {
      return std::unexpected(ModelError(ModelError::kGeometry, "unsupported container element"));
    }
    choice.chosen.insert(element.GetId());
  }
  if (choice.chosen.empty()) {
    return std::unexpected(ModelError(ModelError::kGeometry, "cannot contain an empty selection"));
  }

  detail::MutationWriter writer(state);
  // A copy, because adding a context may move the table and the membership moves edit these very
  // lists while they are being walked.
  const detail::ContextContents lists = state.contexts[context_];
  const uint64_t inner = writer.AddContext();
  GrowContainerChoice(writer, lists, choice);
  DuplicateSharedRecords(writer, lists, choice);
  MoveMemberships(writer, lists, context_, inner, choice.inside_ids);
  // Must follow the duplication, which clears curve links; the other way round, the links written
  // for the new pieces would be lost.
  detail::SplitCurvesAtContainerCut(writer, lists.curves, {context_, inner, &choice.outside_edges, &choice.inside_ids});
  // Written last, so the new container is not in the copied lists and cannot be swept into its own
  // contents.
  const EntityId container = WriteDefinitionAndContainer(writer, context_, inner, kind, std::move(name));

  // Both sides of the cut changed, so both contexts are checked.
  const std::array<uint64_t, 2> touched{context_, inner};
  if (std::optional<ModelError> error = detail::ValidateEntities(state, touched, 1)) {
    return std::unexpected(std::move(*error));
  }
  // Wrapping containers in another one pushes them a level deeper, so the depth is checked on the
  // finished structure.
  if (std::optional<ModelError> too_deep = detail::ValidateNestingDepth(state)) {
    return std::unexpected(std::move(*too_deep));
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_, kContainerCreationChange);
  state.NoteContextChange(operation.GetToken(), inner, kContainerCreationChange);
  return DrawingElement(state_, container, kind);
}

// A group goes through the same path as a component, just with an empty name.
std::expected<Group, ModelError> Entities::MakeGroup(const ModelOperation& operation,
                                                     std::span<const DrawingElement> elements) const {
  auto made = MakeContainer(operation, elements, EntityType::kGroup, {});
  if (!made) return std::unexpected(std::move(made.error()));
  return Group(state_, made->GetId());
}

std::expected<ComponentInstance, ModelError> Entities::MakeComponent(const ModelOperation& operation,
                                                                     std::span<const DrawingElement> elements,
                                                                     std::string name) const {
  auto made = MakeContainer(operation, elements, EntityType::kComponentInstance, std::move(name));
  if (!made) return std::unexpected(std::move(made.error()));
  return ComponentInstance(state_, made->GetId());
}

std::expected<Group, ModelError> Entities::AddGroup(const ModelOperation& operation) const {
  auto locked =
      detail::LockActiveState(state_, operation, "group creation requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  // There are no elements to check against the context here, so its validity is tested directly.
  if (!IsValid()) {
    return std::unexpected(detail::InvalidContextError(context_));
  }
  detail::ModelState& state = **locked;
  detail::MutationWriter writer(state);
  const uint64_t inner = writer.AddContext();
  const EntityId group = WriteDefinitionAndContainer(writer, context_, inner, EntityType::kGroup, {});
  // The inner context is empty, so nesting depth is the one thing left to validate.
  if (std::optional<ModelError> too_deep = detail::ValidateNestingDepth(state)) {
    return std::unexpected(std::move(*too_deep));
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), context_, kContainerCreationChange);
  state.NoteContextChange(operation.GetToken(), inner, kContainerCreationChange);
  return Group(state_, group);
}

}  // namespace model
